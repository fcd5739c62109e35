#include "app/TavornApp.h"
#include "backend/TestBuild.h"
#include "platform/QtTranslations.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/WebEngineSetup.h"
#include "platform/XdgEnvironment.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    tavorn::XdgEnvironment::ignoreRelativeBaseDirectories();
    tavorn::WebEngineSetup::beforeApplication();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Tavorn"_s);
    QApplication::setOrganizationName(u"Tavorn"_s);
    QApplication::setApplicationVersion(QStringLiteral(TAVORN_VERSION));
    QApplication::setDesktopFileName(u"tavorn"_s);
    tavorn::installQtTranslations(application);

    // The session ending quits as closing the window does: after the last
    // sync. Taken over before anyone can find this instance; a signal that
    // comes early waits for the event loop.
    tavorn::TerminationSignals termination;

    const QStringList arguments = QApplication::arguments();
    tavorn::SingleInstance instance(tavorn::TavornApp::instanceName(tavorn::TestBuild::isActive()));
    // A later start hands its links to the running Tavorn and ends.
    if (instance.start(tavorn::TavornApp::urlsIn(arguments)) == tavorn::SingleInstance::Role::Secondary)
        return 0;

    tavorn::TavornApp tavorn(instance, arguments);
    QObject::connect(&tavorn, &tavorn::TavornApp::terminated, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&termination, &tavorn::TerminationSignals::terminationRequested, &tavorn,
                     &tavorn::TavornApp::requestTermination);
    tavorn.show();
    return application.exec();
}
