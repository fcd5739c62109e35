// The sketch canvas after a pin is added to a 1 MB sketch: from the new
// content to the document showing the new pin, with the reader still at
// their place. Besides it prints our share (composing the document and
// handing it or the pins to the engine) and how many of the additions
// loaded a document (none should: a pin is put into the document shown).
#include "sketches/SketchWebView.h"
#include "support/Figures.h"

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
    QList<double> shown;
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

// The number of pins the document shows, read beside it; the engine runs
// these scripts in order, so one asked for after a change sees it made.
std::optional<int> pinsShown(QWebEnginePage *page)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(u"document.querySelectorAll('div[style*=\"z-index:9999\"]').length"_s,
                        QWebEngineScript::ApplicationWorld, [answer](const QVariant &value) { *answer = value; });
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
    QApplication app(argc, argv);

    const std::unique_ptr<SketchWebView> view(SketchWebView::create());
    view->resize(1200, 800);
    view->show();
    auto *page = view->findChild<QWebEnginePage *>();
    SketchWebContent content{sketchOf(1024 * 1024), true, {}, std::nullopt, std::nullopt};
    {
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        view->setContent(content);
        if (!loaded.wait(30000))
            qFatal("the sketch did not load");
    }

    Times times;
    QSignalSpy loads(page, &QWebEnginePage::loadStarted);
    for (int pin = 0; pin < 12; ++pin) {
        scrollTo(page, place);
        content.pins.append(SketchComment{pin, 100.0 + pin * 40, 300.0 + pin * 90, pin % 2 == 0, {}, {}});
        QElapsedTimer timer;
        timer.start();
        view->setContent(content);
        times.document.append(ms(timer));
        if (!QTest::qWaitFor([&] { return pinsShown(page) == pin + 1 && scrollY(page) == place; }, 30000))
            qFatal("the new pin was not shown at the reader's place");
        times.shown.append(ms(timer));
    }
    bench::print(u"sketch_pin_added_1mb_document_median"_s, bench::median(times.document), "ms");
    bench::print(u"sketch_pin_added_1mb_shown_median"_s, bench::median(times.shown), "ms", {300});
    bench::print(u"sketch_pin_added_1mb_shown_worst"_s, *std::max_element(times.shown.cbegin(), times.shown.cend()),
                 "ms");
    bench::print(u"sketch_pin_added_1mb_documents_loaded"_s, double(loads.size()), "loads");
    return 0;
}
