// The sketch canvas after a pin is added to a 1 MB sketch: from the new
// content to the reloaded document, scrolled back to the reader's place.
// Besides the whole reload it prints our share (composing and publishing the
// document, before the engine starts) and the time until the engine commits
// the new document (the old one unloaded, the first bytes served); the rest
// is the engine parsing and laying out the page.
#include "sketches/SketchWebView.h"
#include "support/Figures.h"
#include "webengine/WebEngineSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

QString sketchOf(qsizetype bytes)
{
    QString html = u"<!DOCTYPE html><html><head><meta charset=utf-8></head><body>"_s;
    const QString screen = u"<section style=\"padding:16px;border:1px solid #ccc\"><h2>Pantalla</h2>"
                           u"<p>Un texto de ejemplo con botones y campos.</p><button>Guardar</button></section>"_s;
    // The text is ASCII: one byte a character.
    while (html.size() < bytes)
        html += screen;
    return html + u"</body></html>"_s;
}

// Where the reader is: the canvas is scrolled there before each pin.
constexpr int place = 2000;

struct Times
{
    QList<double> document;
    QList<double> committed;
    QList<double> reloaded;
    QList<double> placeBack;
};

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The window's vertical scroll offset, read beside the document.
std::optional<int> scrollY(QWebEnginePage *page)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(u"window.scrollY"_s, QWebEngineScript::ApplicationWorld,
                        [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000))
        return std::nullopt;
    return (*answer)->toInt();
}

// Scrolls the canvas, and waits until the engine reports it to the view, as
// a person's scrolling would be.
void scrollTo(QWebEnginePage *page, int y)
{
    page->runJavaScript(u"window.scrollTo(0, %1)"_s.arg(y), QWebEngineScript::ApplicationWorld);
    if (!QTest::qWaitFor([&] { return scrollY(page) == y && page->scrollPosition() == QPointF(0, y); }, 10000))
        qFatal("the canvas did not scroll");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    WebEngineSetup::beforeApplication();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    SketchWebView view;
    view.resize(1200, 800);
    view.show();
    auto *page = view.findChild<QWebEnginePage *>();
    SketchWebContent content{sketchOf(1024 * 1024), true, {}, std::nullopt, std::nullopt};
    {
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        view.setContent(content);
        if (!loaded.wait(30000))
            qFatal("the sketch did not load");
    }

    Times times;
    for (int pin = 0; pin < 12; ++pin) {
        scrollTo(page, place);
        content.pins.append(SketchComment{pin, 100.0 + pin * 40, 300.0 + pin * 90, pin % 2 == 0, {}, {}});
        QSignalSpy committed(page, &QWebEnginePage::urlChanged);
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        QElapsedTimer timer;
        timer.start();
        view.setContent(content);
        times.document.append(ms(timer));
        if (!committed.wait(30000))
            qFatal("the sketch was not committed");
        times.committed.append(ms(timer));
        if (!loaded.wait(30000))
            qFatal("the sketch did not load");
        times.reloaded.append(ms(timer));
        if (!QTest::qWaitFor([&] { return scrollY(page) == place; }, 10000))
            qFatal("the reader's place did not come back");
        times.placeBack.append(ms(timer));
    }
    bench::print(u"sketch_pin_added_1mb_document_median"_s, bench::median(times.document), "ms");
    bench::print(u"sketch_pin_added_1mb_committed_median"_s, bench::median(times.committed), "ms");
    bench::print(u"sketch_pin_added_1mb_reload_median"_s, bench::median(times.reloaded), "ms", {300});
    bench::print(u"sketch_pin_added_1mb_reload_worst"_s,
                 *std::max_element(times.reloaded.cbegin(), times.reloaded.cend()), "ms");
    bench::print(u"sketch_pin_added_1mb_place_back_median"_s, bench::median(times.placeBack), "ms");
    return 0;
}
