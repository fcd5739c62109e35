#include "app/TavornApp.h"

#include "ai/AIState.h"
#include "ai/ClaudeRun.h"
#include "app/AppDelegate.h"
#include "app/AppState.h"
#include "app/AppWindow.h"
#include "app/StateRestoration.h"
#include "app/Updates.h"
#include "backend/AppInstance.h"
#include "backend/TestBuild.h"
#include "home/VisitsState.h"
#include "platform/DetachedTask.h"
#include "platform/NotificationCenter.h"
#include "platform/SingleInstance.h"
#include "ui/style/ThemeApplier.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace tavorn {

TavornApp::TavornApp(SingleInstance &instance, QStringList arguments, std::unique_ptr<AppState> state,
                     std::unique_ptr<NotificationCenter> notifications, QObject *parent)
    : QObject(parent),
      m_state(state ? std::move(state) : std::make_unique<AppState>()),
      m_delegate(std::make_unique<AppDelegate>()),
      m_theme(std::make_unique<ThemeApplier>()),
      m_notifications(notifications ? std::move(notifications) : NotificationCenter::createSystem())
{
    // A Tavorn that was killed during a job could not remove the job's
    // configuration, and its token with it.
    ClaudeCode::removeLeftoverConfigurations();
    // The updater comes into being with the application and keeps its
    // schedule from now on.
    Updates &updates = Updates::shared();
    const bool testBuild = TestBuild::isActive();
    m_window = std::make_unique<AppWindow>(*m_state, updates, testBuild);
    m_restoration = new StateRestoration(*m_window, *m_state);

    // Closing the window quits, but only once the delegate allows it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(m_window.get(), &AppWindow::shown, this, &TavornApp::windowShown);
    connect(m_window.get(), &AppWindow::closed, m_delegate.get(), &AppDelegate::requestTermination);
    connect(m_window.get(), &AppWindow::quitRequested, m_window.get(), &QWidget::close);
    connect(m_delegate.get(), &AppDelegate::readyToTerminate, this, &TavornApp::terminated);
    connect(m_delegate.get(), &AppDelegate::activationRequested, m_window.get(), &AppWindow::bringToFrontWith);
    // A sign-in finished in the browser brings the window back.
    connect(m_state.get(), &AppState::activationRequested, m_window.get(), &AppWindow::bringToFront);
    connect(m_notifications.get(), &NotificationCenter::activated, m_delegate.get(), &AppDelegate::notificationClicked);
    m_state->ai().setNotificationCenter(m_notifications.get());
    m_state->visits().setNotificationCenter(m_notifications.get());

    connect(&instance, &SingleInstance::activationRequested, m_window.get(), &AppWindow::bringToFront);
    connect(&instance, &SingleInstance::urlsReceived, this, [this](const QStringList &urls) {
        for (const QString &url : urls)
            open(url);
    });
    m_pendingUrls = AppInstance::linksIn(arguments);
}

TavornApp::~TavornApp()
{
    // The window and its views go before the state they show.
    m_window.reset();
}

void TavornApp::show()
{
    m_window->show();
}

void TavornApp::requestTermination()
{
    m_window->close();
}

void TavornApp::windowShown()
{
    m_windowShown = true;
    m_delegate->setState(m_state.get());
    m_state->visits().requestNotificationPermission();
    m_restoration->restoreSelection();
    startDetached(m_state.get(), m_state->start(), logFailure(u"el inicio de la sesión ha fallado"_s));
    const QStringList pending = std::exchange(m_pendingUrls, {});
    for (const QString &url : pending)
        open(url);
}

void TavornApp::open(const QString &url)
{
    if (!m_windowShown) {
        m_pendingUrls.append(url);
        return;
    }
    Q_EMIT urlOpened(url);
    startDetached(m_state.get(), m_state->handle(url), logFailure(u"no se pudo abrir un enlace"_s));
}

} // namespace tavorn
