#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

namespace tavorn {

class AppState;

// The ways to sign in. Each one that succeeds clears the window's error and
// starts the session (AppState::start()). Owned by AppState and reached as
// `state.login()`.
class LoginState final
{
public:
    explicit LoginState(AppState &state);

    QCoro::Task<void> sendMagicLink(QString email);
    QCoro::Task<void> verifyEmailCode(QString email, QString code);
    QCoro::Task<void> signIn(QString email, QString password);
    // Whether the new account was signed in at once.
    QCoro::Task<bool> signUp(QString email, QString password);
    QCoro::Task<void> signInWithApple(QString idToken, QString nonce);
    // Opens the backend's GitHub sign-in in the browser; the session comes
    // back as a tavorn://auth-callback link.
    void signInWithGitHub();
    QCoro::Task<QSet<QString>> enabledSignInProviders();
    // The session of a tavorn://auth-callback link, while signed out.
    QCoro::Task<void> completeSignIn(QString link);

private:
    // The end of every sign-in that succeeded: the window's error cleared
    // and the session started. Called while the state lives; it touches it
    // only before its one co_await.
    QCoro::Task<void> finishSignIn();

    AppState &m_state;
};

} // namespace tavorn
