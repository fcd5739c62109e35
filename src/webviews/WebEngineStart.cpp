#include "webviews/WebEngineStart.h"

#include "webengine/WebEngineSetup.h"

#include <QQuickWindow>

#include <utility>

namespace QtWebEngineCore {
// The engine's own making of the context its pages share, which its library
// runs as the application starts when it was loaded before the application
// (exported by the library, not declared in its public headers).
Q_DECL_IMPORT void initialize();
} // namespace QtWebEngineCore

namespace tavorn::WebEngineStart {

void prepare()
{
    static bool prepared = false;
    if (std::exchange(prepared, true))
        return;
    WebEngineSetup::beforeApplication();
    WebEngineSetup::afterApplication();
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        QtWebEngineCore::initialize();
}

} // namespace tavorn::WebEngineStart
