// The sketch canvas after a pin is added to a 1 MB sketch: from the new
// content to the reloaded document, scrolled back to the reader's place.
#include "platform/WebEngineSetup.h"
#include "sketches/SketchWebView.h"
#include "support/Figures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

QString sketchOf(qsizetype bytes)
{
    QString html = u"<!DOCTYPE html><html><head><meta charset=utf-8></head><body>"_s;
    const QString screen = u"<section style=\"padding:16px;border:1px solid #ccc\"><h2>Pantalla</h2>"
                           u"<p>Un texto de ejemplo con botones y campos.</p><button>Guardar</button></section>"_s;
    while (html.toUtf8().size() < bytes)
        html += screen;
    return html + u"</body></html>"_s;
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
    const auto loadAndWait = [&] {
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        view.setContent(content);
        if (!loaded.wait(30000))
            qFatal("the sketch did not load");
    };
    loadAndWait();

    QList<double> reloads;
    for (int pin = 0; pin < 12; ++pin) {
        content.pins.append(SketchComment{pin, 100.0 + pin * 40, 300.0 + pin * 90, pin % 2 == 0, {}, {}});
        QElapsedTimer timer;
        timer.start();
        loadAndWait();
        reloads.append(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::print(u"sketch_pin_added_1mb_reload_median"_s, bench::median(reloads), "ms");
    std::sort(reloads.begin(), reloads.end());
    bench::print(u"sketch_pin_added_1mb_reload_worst"_s, reloads.last(), "ms");
    return 0;
}
