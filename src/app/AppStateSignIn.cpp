/*
 * Signs the user in by the routes the backend client offers and hands over to start() once there
 * is a session. The email, password and Apple routes wait for the client, clear the old error
 * message and then await start(), which loads the session's data and syncs. Failures reach the
 * caller as exceptions from the awaited task. The GitHub route only opens a browser page, so no
 * session exists when it returns.
 */
#include "app/AppState.h"

#include "app/SheetRequests.h"
#include "backend/SupabaseError.h"

#include <QDesktopServices>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

AppState::URLOpener AppState::systemURLOpener()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

namespace {

// Throws inside the calling coroutine, so a missing client surfaces when the caller awaits the
// task.
SupabaseClient &configuredClient(SupabaseClient *client)
{
    if (!client)
        throw SupabaseError::notConfigured();
    return *client;
}

} // namespace

QCoro::Task<void> AppState::sendMagicLink(QString email)
{
    co_await configuredClient(client()).sendMagicLink(std::move(email));
}

QCoro::Task<void> AppState::verifyEmailCode(QString email, QString code)
{
    // Guards the wait below: the AppState may be destroyed before the backend answers.
    QPointer<AppState> self(this);
    co_await configuredClient(client()).verifyEmailCode(std::move(email), std::move(code));
    if (!self)
        co_return;
    sheets().setErrorMessage(std::nullopt);
    co_await start();
}

QCoro::Task<void> AppState::signIn(QString email, QString password)
{
    QPointer<AppState> self(this);
    co_await configuredClient(client()).signIn(std::move(email), std::move(password));
    if (!self)
        co_return;
    sheets().setErrorMessage(std::nullopt);
    co_await start();
}

// False means the sign-up went through without a session, so start() is not run and the error
// message stays.
QCoro::Task<bool> AppState::signUp(QString email, QString password)
{
    QPointer<AppState> self(this);
    const bool signedIn = co_await configuredClient(client()).signUp(std::move(email), std::move(password));
    if (!signedIn || !self)
        co_return signedIn;
    sheets().setErrorMessage(std::nullopt);
    co_await start();
    co_return true;
}

QCoro::Task<void> AppState::signInWithApple(QString idToken, QString nonce)
{
    QPointer<AppState> self(this);
    co_await configuredClient(client()).signInWithApple(std::move(idToken), std::move(nonce));
    if (!self)
        co_return;
    sheets().setErrorMessage(std::nullopt);
    co_await start();
}

void AppState::signInWithGitHub()
{
    SupabaseClient *backend = client();
    if (!backend)
        return;
    sheets().setErrorMessage(std::nullopt);
    // Goes through the stored opener rather than straight to the desktop, so the opener can be
    // replaced.
    m_openURL(backend->oauthURL(u"github"_s));
}

QCoro::Task<QSet<QString>> AppState::enabledSignInProviders()
{
    // Without a client the answer is an empty set, not an exception.
    SupabaseClient *backend = client();
    if (!backend)
        co_return QSet<QString>();
    co_return co_await backend->enabledProviders();
}

} // namespace tavorn
