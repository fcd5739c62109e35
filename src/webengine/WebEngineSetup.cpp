#include "webengine/WebEngineSetup.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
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
    bool hardware = false;
    if (context.create() && surface.isValid() && context.makeCurrent(&surface)) {
        const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
        // Chromium refuses Mesa's software rasterisers for its GPU process;
        // on the OpenGL path its pages then paint nothing either.
        const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
        hardware = !name.isEmpty() && !name.contains("llvmpipe") && !name.contains("softpipe")
            && !name.contains("swrast") && !name.contains("software rasterizer");
        context.doneCurrent();
    }
    if (!hardware)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace tavorn::WebEngineSetup
