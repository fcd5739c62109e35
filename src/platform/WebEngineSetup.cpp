#include "WebEngineSetup.h"

#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace tavorn::WebEngineSetup {

void beforeApplication()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A second registration is refused with a warning: a second call does
    // nothing.
    if (QWebEngineUrlScheme::schemeByName(documentScheme).name().isEmpty()) {
        QWebEngineUrlScheme scheme(documentScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

} // namespace tavorn::WebEngineSetup
