// The costs paid on every redraw: a scaled font size and a resolved colour
// (each reads its setting afresh), and drawing a status glyph and a symbol.
#include "model/PageStatus.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace tavorn;

namespace {

// A plain mean that includes the loop and the call through std::function: 200,000 calls in 10 ms
// give 50 ns.
double nanosecondsPerCall(int calls, const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        work();
    return double(timer.nsecsElapsed()) / calls;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Set before the application object exists, so settings looked up under this variable come
    // from an empty folder and not from the user's own.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // Lets the program run without a display, while a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Writes to a volatile can't be optimised away, so the results being measured stay in use.
    volatile int sink = 0;
    std::printf("theme_s: %.0f ns\n", nanosecondsPerCall(200000, [&] { sink = sink + Theme::s(13); }));
    std::printf("theme_color: %.0f ns\n",
                nanosecondsPerCall(200000, [&] { sink = sink + Theme::color(Theme::textMuted).red(); }));

    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    // One painter serves both measurements, so the cost of opening it is not counted.
    QPainter painter(&canvas);
    std::printf("status_icon_paint: %.0f ns\n", nanosecondsPerCall(20000, [&] {
                    StatusIcon::paint(painter, QRectF(0, 0, 14, 14), PageStatus::design);
                }));
    std::printf("symbol_paint: %.0f ns\n", nanosecondsPerCall(5000, [&] {
                    Symbols::paint(painter, QRectF(20, 20, 16, 16), u"lightbulb", Qt::white);
                }));
    return 0;
}
