// The module of the views on the web engine, which the application loads at
// its first web view: a start that shows none loads neither the engine nor
// the OpenGL context and drivers it makes.
#include "webviews/SketchEngineView.h"

extern "C" Q_DECL_EXPORT tavorn::SketchWebView *tavornNewSketchWebView(QWidget *parent)
{
    return new tavorn::SketchEngineView(parent);
}
