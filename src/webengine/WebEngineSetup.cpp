#include "webengine/WebEngineSetup.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace tavorn::WebEngineSetup {

void beforeApplication()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Every page would otherwise get a renderer process of its own, about
    // 85 MB each: a gallery of thirty previews took 2.6 GB, one process
    // 0.4 GB. The documents run no scripts, so sharing one costs nothing.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--renderer-process-limit")) {
        flags += flags.isEmpty() ? "" : " ";
        flags += "--renderer-process-limit=1";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    // A second registration is refused with a warning: a second call does
    // nothing.
    if (QWebEngineUrlScheme::schemeByName(documentScheme).name().isEmpty()) {
        QWebEngineUrlScheme scheme(documentScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

void afterApplication()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (context.create() && surface.isValid() && context.makeCurrent(&surface)) {
        context.doneCurrent();
        return;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace tavorn::WebEngineSetup
