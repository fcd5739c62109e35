#pragma once

#include "app/LoginViewModel.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tavorn {

class AppState;
class Spinner;
class StyledButton;

// The screen of a signed-out user: e-mail and password (signing in or
// creating the account), an e-mailed link with a 6-digit code, and GitHub in
// the browser when the backend offers it. It draws its LoginViewModel and
// forwards input to it. A successful sign-in needs nothing here:
// AppState::start() changes the phase and the root view moves on.
class LoginView final : public QWidget
{
    Q_OBJECT
public:
    explicit LoginView(AppState &state, QWidget *parent = nullptr);

    const LoginViewModel &model() const { return *m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *header();
    QWidget *passwordStep();
    QWidget *codeStep();
    QWidget *line();

    void refresh();
    // Starts one of the model's flows; nobody awaits it.
    void run(QCoro::Task<void> flow);

    LoginViewModel *m_model;
    bool m_codeStepShown = false;

    QLabel *m_title = nullptr;
    QStackedWidget *m_steps = nullptr;
    QWidget *m_providers = nullptr;
    StyledButton *m_gitHub = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    StyledButton *m_submit = nullptr;
    QLabel *m_submitLabel = nullptr;
    Spinner *m_submitSpinner = nullptr;
    QLabel *m_question = nullptr;
    StyledButton *m_toggle = nullptr;
    StyledButton *m_sendLink = nullptr;
    QLabel *m_explanation = nullptr;
    QLineEdit *m_code = nullptr;
    StyledButton *m_verify = nullptr;
    Spinner *m_verifySpinner = nullptr;
    StyledButton *m_resend = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace tavorn
