// The application itself, loaded by the launcher (main.cpp) once no running
// Tavorn took its links: everything heavy (widgets, fonts, the store) starts
// here. The web engine is not among it: its module is loaded at the first
// web view (SketchWebView::create).
#include "app/TavornApp.h"
#include "backend/AppInstance.h"
#include "platform/AppLocale.h"
#include "platform/QtTranslations.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

using namespace Qt::StringLiterals;

extern "C" Q_DECL_EXPORT int tavornApplicationMain(int *argc, char **argv)
{
    QApplication application(*argc, argv);
    QApplication::setApplicationName(u"Tavorn"_s);
    QApplication::setOrganizationName(u"Tavorn"_s);
    QApplication::setApplicationVersion(QStringLiteral(TAVORN_VERSION));
    QApplication::setDesktopFileName(u"tavorn"_s);
    tavorn::AppLocale::makeDefault();
    tavorn::installQtTranslations(application);

    // The session ending quits as closing the window does: after the last
    // sync. Taken over before anyone can find this instance; a signal that
    // comes early waits for the event loop.
    tavorn::TerminationSignals termination;

    const QStringList arguments = QApplication::arguments();
    tavorn::SingleInstance instance(tavorn::AppInstance::name());
    // Another start may have become the running one since the launcher
    // looked: the links go to it.
    if (instance.start(tavorn::AppInstance::linksIn(arguments)) == tavorn::SingleInstance::Role::Secondary)
        return 0;

    tavorn::TavornApp tavorn(instance, arguments);
    QObject::connect(&tavorn, &tavorn::TavornApp::terminated, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&termination, &tavorn::TerminationSignals::terminationRequested, &tavorn,
                     &tavorn::TavornApp::requestTermination);
    tavorn.show();
    return application.exec();
}
