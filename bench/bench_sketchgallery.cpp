// The sketch gallery of 30 sketched specs, all in view: the time from making
// the screen until every preview has loaded and shows its sketch, and the
// memory that takes (this process and the web engine's processes).
#include "StateFixture.h"

#include "platform/WebEngineSetup.h"
#include "sketches/SketchGalleryCard.h"
#include "sketches/SketchGalleryView.h"
#include "sketches/SketchWebView.h"
#include "support/Figures.h"
#include "ui/style/ThemeApplier.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

constexpr int specCount = 30;

// About 20 KB of screens: a header, a list of rows and a form, coloured per spec.
QString sketchHTML(int seed)
{
    QString rows;
    for (int row = 0; row < 60; ++row) {
        rows += u"<li style=\"padding:12px;border-bottom:1px solid #ddd\"><b>Elemento %1</b> de la pantalla %2, "
                u"con un texto de ayuda debajo.</li>"_s.arg(row)
                    .arg(seed);
    }
    const QColor background = QColor::fromHsv(seed * 37 % 360, 30, 250);
    return u"<!doctype html><html><head><style>body{margin:0;font:16px sans-serif;background:%1}"
           u"header{padding:24px;background:#222;color:#fff}</style></head><body><header><h1>Pantalla %2</h1>"
           u"</header><ul style=\"list-style:none;margin:0;padding:0\">%3</ul><form><input placeholder=\"Nombre\">"
           u"<button>Guardar</button></form></body></html>"_s.arg(background.name(), QString::number(seed), rows);
}

// Resident memory of a process, in kilobytes.
qint64 residentKB(const QString &pid)
{
    QFile status(u"/proc/"_s + pid + u"/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// This process and every process below it.
qint64 treeResidentKB()
{
    QHash<QString, QString> parents;
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile stat(u"/proc/"_s + pid + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, QString::fromLatin1(fields[1]));
    }
    const QString self = QString::number(QCoreApplication::applicationPid());
    qint64 total = 0;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        QString pid = it.key();
        for (int depth = 0; depth < 8 && !pid.isEmpty() && pid != self; ++depth)
            pid = parents.value(pid);
        if (pid == self)
            total += residentKB(it.key());
    }
    return total;
}

// Every card shows its sketch: the dark header at the preview's top left.
bool allPainted(SketchGalleryView &view)
{
    for (SketchGalleryCard *card : view.cards()) {
        if (!card->preview())
            return false;
        if (card->grab().toImage().pixelColor(5, 5) != QColor(0x22, 0x22, 0x22))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + u"/cache"_s).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    WebEngineSetup::beforeApplication();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ThemeApplier theme;

    test::StateFixture f;
    const Product product = f.openWithProduct(u"Alfa"_s);
    for (int i = 1; i <= specCount; ++i) {
        LocalPage spec = f.addPage(product.id, PageKind::spec, u"Spec %1"_s.arg(i));
        spec.number = i;
        f.state.store()->put(spec);
        LocalPage sketch = f.addPage(product.id, PageKind::doc, u"Boceto · S-%1 · v1"_s.arg(i));
        sketch.area = u"Bocetos"_s;
        sketch.related = {spec.id};
        sketch.content = u"## Pantallas\n\n```html\n"_s + sketchHTML(i) + u"\n```\n\n## Notas de Tavorn\n\n- n\n"_s;
        sketch.editedAt = f.clock.now().addSecs(-60 * i);
        f.state.store()->put(sketch);
    }

    const qint64 before = treeResidentKB();
    QElapsedTimer timer;
    timer.start();
    SketchGalleryView view(f.state);
    // Five columns of six rows: every card is in view.
    view.resize(1900, 1750);
    view.show();
    // Grabbing a web view waits for its frame: look only once all have loaded.
    int loaded = 0;
    (void)QTest::qWaitFor([&] { return !view.cards().isEmpty() && view.cards().last()->preview(); }, 10'000);
    for (SketchGalleryCard *card : view.cards()) {
        if (auto *web = card->preview() ? card->preview()->findChild<QWebEngineView *>() : nullptr)
            QObject::connect(web, &QWebEngineView::loadFinished, [&loaded] { ++loaded; });
    }
    if (!QTest::qWaitFor([&] { return loaded >= specCount; }, 120'000))
        qFatal("the previews did not load within two minutes");
    bench::print(u"sketchgallery_30_previews_loaded"_s, timer.nsecsElapsed() / 1e6, "ms");
    if (!QTest::qWaitFor([&] { return allPainted(view); }, 60'000))
        qFatal("the previews were not painted within a minute");
    bench::print(u"sketchgallery_30_previews_painted"_s, timer.nsecsElapsed() / 1e6, "ms");
    bench::print(u"sketchgallery_30_previews_memory"_s, (treeResidentKB() - before) / 1024.0, "MB");
    bench::print(u"sketchgallery_main_process_memory"_s, residentKB(u"self"_s) / 1024.0, "MB");
    return 0;
}
