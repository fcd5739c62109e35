#include "app/TavornApp.h"

#include "app/AppDelegate.h"
#include "app/AppState.h"
#include "app/AppWindow.h"
#include "app/Updates.h"
#include "backend/TestBuild.h"
#include "home/VisitsState.h"
#include "platform/NotificationCenter.h"
#include "platform/SingleInstance.h"
#include "ui/style/ThemeApplier.h"

#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Runs `state.start()` for the window: nobody awaits it.
QCoro::Task<void> startSession(AppState *state)
{
    QPointer<AppState> guard(state);
    try {
        co_await guard->start();
    } catch (const std::exception &error) {
        qWarning("Tavorn: el inicio de la sesión ha fallado: %s", error.what());
    }
}

QCoro::Task<void> handleUrl(AppState *state, QString url)
{
    QPointer<AppState> guard(state);
    try {
        co_await guard->handle(url);
    } catch (const std::exception &error) {
        qWarning("Tavorn: no se pudo abrir un enlace: %s", error.what());
    }
}

} // namespace

TavornApp::TavornApp(SingleInstance &instance, QStringList arguments, std::unique_ptr<AppState> state,
                     std::unique_ptr<NotificationCenter> notifications, QObject *parent)
    : QObject(parent),
      m_state(state ? std::move(state) : std::make_unique<AppState>()),
      m_delegate(std::make_unique<AppDelegate>()),
      m_theme(std::make_unique<ThemeApplier>()),
      m_notifications(notifications ? std::move(notifications) : NotificationCenter::createSystem())
{
    // The updater comes into being with the application and keeps its
    // schedule from now on.
    Updates &updates = Updates::shared();
    const bool testBuild = TestBuild::isActive();
    m_window = std::make_unique<AppWindow>(*m_state, updates, testBuild);

    // Closing the window quits, but only once the delegate allows it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(m_window.get(), &AppWindow::shown, this, &TavornApp::windowShown);
    connect(m_window.get(), &AppWindow::closed, m_delegate.get(), &AppDelegate::requestTermination);
    connect(m_window.get(), &AppWindow::quitRequested, m_window.get(), &QWidget::close);
    connect(m_delegate.get(), &AppDelegate::readyToTerminate, this, &TavornApp::terminated);
    connect(m_delegate.get(), &AppDelegate::activationRequested, m_window.get(), &AppWindow::bringToFront);
    // A sign-in finished in the browser brings the window back.
    connect(m_state.get(), &AppState::activationRequested, m_window.get(), &AppWindow::bringToFront);
    connect(m_notifications.get(), &NotificationCenter::activated, m_delegate.get(), &AppDelegate::notificationClicked);

    connect(&instance, &SingleInstance::activationRequested, m_window.get(), &AppWindow::bringToFront);
    connect(&instance, &SingleInstance::urlsReceived, this, [this](const QStringList &urls) {
        for (const QString &url : urls)
            open(url);
    });
    m_pendingUrls = urlsIn(arguments);
}

TavornApp::~TavornApp()
{
    // The window and its views go before the state they show.
    m_window.reset();
}

QString TavornApp::instanceName(bool testBuild)
{
    return testBuild ? u"tavorn-pruebas"_s : u"tavorn"_s;
}

QStringList TavornApp::urlsIn(const QStringList &arguments)
{
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(u"tavorn:"_s))
            urls.append(arguments.at(i));
    }
    return urls;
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
    if (m_state->visits().notificationsEnabled())
        m_notifications->requestAuthorization();
    startSession(m_state.get());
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
    handleUrl(m_state.get(), url);
}

} // namespace tavorn
