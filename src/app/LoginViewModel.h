#pragma once

#include "app/LoginForm.h"

#include <QCoroTask>
#include <QObject>

#include <exception>

namespace tavorn {

class AppState;

// The sign-in screen without widgets: the form, the input that changes it and
// the requests it sends (signing in or up, the e-mailed link, its code).
// LoginView draws it after every changed() and forwards what the user does;
// the flows never throw: a failure becomes the form's error.
class LoginViewModel final : public QObject
{
    Q_OBJECT
public:
    explicit LoginViewModel(AppState &state, QObject *parent = nullptr);

    const LoginForm &form() const { return m_form; }
    // The line under the form, the state's own error included.
    std::optional<LoginForm::Message> message() const;

    void setEmail(const QString &email);
    void setPassword(const QString &password);
    // Keeps the digits of what was typed (the view shows them back); the
    // sixth starts the verification.
    void setCode(const QString &typed);
    void toggleCreating();
    void useOtherEmail();
    void openGitHub();

    QCoro::Task<void> loadProviders();
    QCoro::Task<void> submit();
    QCoro::Task<void> send();
    QCoro::Task<void> verify();

Q_SIGNALS:
    void changed();

private:
    // Before a sign-in request: the screen's and the state's errors go.
    void beginSignIn();
    void reportSignInFailure(const std::exception_ptr &failure);

    AppState &m_state;
    LoginForm m_form;
};

} // namespace tavorn
