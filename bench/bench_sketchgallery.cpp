// The sketch gallery of 30 sketched specs, all in view: the time from making
// the screen until the last preview has loaded and until it shows its sketch,
// and the memory that takes (this process and the web engine's processes).
#include "StateFixture.h"

#include "sketches/SketchGalleryCard.h"
#include "sketches/SketchGalleryView.h"
#include "sketches/SketchWebView.h"
#include "support/BenchHome.h"
#include "support/Figures.h"
#include "ui/style/ThemeApplier.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <optional>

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

// Runs the event loop, as the application does, until `done` holds or
// `timeoutMs` passes, asking every few milliseconds. QTest::qWaitFor sleeps
// 10 ms between passes of the loop, while the web engine's browser side runs
// as events of this thread, one task per event: under it thirty previews took
// a minute instead of a second, and the figure was the wait's own.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    ask.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// When each card's preview finished loading, and when it was first seen
// showing its sketch (the dark header at its top left).
class PreviewTimes
{
public:
    explicit PreviewTimes(const QElapsedTimer &clock) : m_clock(clock) { }

    // Follows the loads of new previews and grabs the loaded ones not yet
    // seen painted (a preview cannot show its sketch before its load ends).
    void look(SketchGalleryView &view)
    {
        for (SketchGalleryCard *card : view.cards()) {
            auto *web = card->preview() ? card->preview()->findChild<QWebEngineView *>() : nullptr;
            if (!web)
                continue;
            Times &times = m_times[card];
            if (!times.followed) {
                times.followed = true;
                QObject::connect(web, &QWebEngineView::loadFinished, web,
                                 [this, card] { m_times[card].loaded = m_clock.nsecsElapsed(); });
            }
            if (times.loaded && !times.painted && card->grab().toImage().pixelColor(5, 5) == QColor(0x22, 0x22, 0x22))
                times.painted = m_clock.nsecsElapsed();
        }
    }

    bool allPainted(int count) const { return lastOf(&Times::painted, count).has_value(); }
    // The time of the last load to end, or of the last preview to show, once
    // `count` have; in milliseconds.
    std::optional<double> lastLoadedMs(int count) const { return lastOf(&Times::loaded, count); }
    std::optional<double> lastPaintedMs(int count) const { return lastOf(&Times::painted, count); }

private:
    struct Times
    {
        bool followed = false;
        std::optional<qint64> loaded;
        std::optional<qint64> painted;
    };

    std::optional<double> lastOf(std::optional<qint64> Times::*when, int count) const
    {
        qint64 last = 0;
        int seen = 0;
        for (const Times &times : m_times) {
            if (times.*when) {
                ++seen;
                last = std::max(last, *(times.*when));
            }
        }
        if (seen < count)
            return std::nullopt;
        return last / 1e6;
    }

    const QElapsedTimer &m_clock;
    QHash<SketchGalleryCard *, Times> m_times;
};

} // namespace

int main(int argc, char *argv[])
{
    const bench::BenchHome home;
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
    // Before the view: its previews report to it until they are gone.
    PreviewTimes previews(timer);
    SketchGalleryView view(f.state);
    // Five columns of six rows: every card is in view.
    view.resize(1900, 1750);
    view.show();
    if (!runUntil(
            [&] {
                previews.look(view);
                return previews.allPainted(specCount);
            },
            120'000))
        qFatal("the previews were not painted within two minutes");
    bench::print(u"sketchgallery_30_previews_loaded"_s, *previews.lastLoadedMs(specCount), "ms");
    bench::print(u"sketchgallery_30_previews_painted"_s, *previews.lastPaintedMs(specCount), "ms");
    bench::print(u"sketchgallery_30_previews_memory"_s, (treeResidentKB() - before) / 1024.0, "MB");
    bench::print(u"sketchgallery_main_process_memory"_s, residentKB(u"self"_s) / 1024.0, "MB");
    return 0;
}
