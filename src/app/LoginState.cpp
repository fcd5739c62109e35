/*
 * Hands each way of signing in to the backend client and, once it succeeds, goes through
 * finishSignIn() to start the session. Failures of the direct ways reach the caller as exceptions,
 * while a link's failure is shown as the window's error. AppState owns this object, so after a
 * request the coroutines check that the state still lives before using either. GitHub sign-in
 * spans two calls: signInWithGitHub() opens the browser and completeSignIn() takes the link that
 * comes back.
 */
#include "app/LoginState.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "backend/SupabaseError.h"
#include "platform/Error.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Called inside coroutines, so a missing client surfaces when the caller awaits the task.
SupabaseClient &configuredClient(SupabaseClient *client)
{
    if (!client)
        throw SupabaseError::notConfigured();
    return *client;
}

} // namespace

LoginState::LoginState(AppState &state) : m_state(state)
{ }

QCoro::Task<void> LoginState::sendMagicLink(QString email)
{
    co_await configuredClient(m_state.client()).sendMagicLink(std::move(email));
}

QCoro::Task<void> LoginState::verifyEmailCode(QString email, QString code)
{
    AppState &state = m_state;
    // Kept in the coroutine's frame: after the await, `m_state` itself may be gone with this
    // object, and only this pointer can tell.
    QPointer<AppState> self(&state);
    co_await configuredClient(state.client()).verifyEmailCode(std::move(email), std::move(code));
    if (!self)
        co_return;
    co_await finishSignIn();
}

QCoro::Task<void> LoginState::signIn(QString email, QString password)
{
    AppState &state = m_state;
    QPointer<AppState> self(&state);
    co_await configuredClient(state.client()).signIn(std::move(email), std::move(password));
    if (!self)
        co_return;
    co_await finishSignIn();
}

QCoro::Task<bool> LoginState::signUp(QString email, QString password)
{
    AppState &state = m_state;
    QPointer<AppState> self(&state);
    const bool signedIn = co_await configuredClient(state.client()).signUp(std::move(email), std::move(password));
    // An account not signed in at once starts no session and returns false. If the state is gone,
    // the backend's answer is still returned, without a session started here.
    if (!signedIn || !self)
        co_return signedIn;
    co_await finishSignIn();
    co_return true;
}

QCoro::Task<void> LoginState::signInWithApple(QString idToken, QString nonce)
{
    AppState &state = m_state;
    QPointer<AppState> self(&state);
    co_await configuredClient(state.client()).signInWithApple(std::move(idToken), std::move(nonce));
    if (!self)
        co_return;
    co_await finishSignIn();
}

QCoro::Task<void> LoginState::finishSignIn()
{
    // Cleared before start(), so an error that start() reports is not wiped.
    m_state.sheets().setErrorMessage(std::nullopt);
    co_await m_state.start();
}

void LoginState::signInWithGitHub()
{
    SupabaseClient *backend = m_state.client();
    if (!backend)
        return;
    m_state.sheets().setErrorMessage(std::nullopt);
    m_state.openURL(backend->oauthURL(u"github"_s));
}

QCoro::Task<QSet<QString>> LoginState::enabledSignInProviders()
{
    SupabaseClient *backend = m_state.client();
    // Having no client counts as having no providers, not as an error.
    if (!backend)
        co_return QSet<QString>();
    co_return co_await backend->enabledProviders();
}

QCoro::Task<void> LoginState::completeSignIn(QString link)
{
    AppState &state = m_state;
    SupabaseClient *backend = state.client();
    if (!backend)
        co_return;
    // Emitted before the phase is looked at, so a link opened while already signed in still asks
    // for activation.
    Q_EMIT state.activationRequested();
    if (state.phase() != AppState::Phase::signedOut)
        co_return;
    QPointer<AppState> self(&state);
    std::optional<QString> failure;
    try {
        co_await backend->completeSignIn(QUrl(link));
    } catch (const SignInAbandoned &) {
        // Ends without a message and without starting the session again; an error already shown
        // stays.
        co_return; // the same link again, or a newer sign-in
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    // The failure is only reported after this check, since the sheets belong to the state.
    if (!self)
        co_return;
    if (failure) {
        state.sheets().setErrorMessage(failure);
        co_return;
    }
    co_await finishSignIn();
}

} // namespace tavorn
