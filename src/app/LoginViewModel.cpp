/*
 * Holds one LoginForm, and emits changed() after each edit and each step of a request so the view
 * can draw it again. submit(), send() and verify() share a path: check the form's own guard, copy
 * what the request needs, raise a busy flag, await LoginState, then lower the flag and store the
 * outcome. The object may be destroyed while a request is pending, so each flow keeps a QPointer
 * to it and touches no member after the await until that pointer proves set.
 */
#include "app/LoginViewModel.h"

#include "app/AppState.h"
#include "app/LoginState.h"
#include "app/SheetRequests.h"
#include "backend/SupabaseClient.h"
#include "backend/SupabaseError.h"
#include "platform/DetachedTask.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

LoginViewModel::LoginViewModel(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    // message() mixes in the state's error, which can change while the form stays the same, so
    // that change has to redraw too.
    connect(&m_state.sheets(), &SheetRequests::errorMessageChanged, this, &LoginViewModel::changed);
}

std::optional<LoginForm::Message> LoginViewModel::message() const
{
    return m_form.message(m_state.sheets().errorMessage());
}

void LoginViewModel::setEmail(const QString &email)
{
    m_form.email = email;
    Q_EMIT changed();
}

void LoginViewModel::setPassword(const QString &password)
{
    m_form.password = password;
    Q_EMIT changed();
}

void LoginViewModel::setCode(const QString &typed)
{
    const QString kept = LoginForm::filteredCode(typed);
    // Compared before the form is overwritten: going from "12345" to "123456" starts a
    // verification, while "123456a" filters to the same six digits and starts no second one.
    const bool isNew = kept != m_form.code;
    m_form.code = kept;
    Q_EMIT changed();
    if (isNew && kept.size() == LoginForm::codeLength)
        startDetached(this, verify(), logFailure(u"la comprobación del código ha fallado"_s));
}

void LoginViewModel::toggleCreating()
{
    m_form.creating = !m_form.creating;
    m_form.error.reset();
    m_form.notice.reset();
    Q_EMIT changed();
}

void LoginViewModel::useOtherEmail()
{
    // The typed e-mail stays for editing; only the address the code went to is dropped, along with
    // the digits typed for it.
    m_form.sentTo.reset();
    m_form.code.clear();
    m_form.error.reset();
    Q_EMIT changed();
}

void LoginViewModel::openGitHub()
{
    m_form.error.reset();
    m_state.login().signInWithGitHub();
    m_form.notice = LoginForm::gitHubNotice;
    Q_EMIT changed();
}

void LoginViewModel::beginSignIn()
{
    m_form.error.reset();
    m_state.sheets().setErrorMessage(std::nullopt);
}

void LoginViewModel::reportSignInFailure(const std::exception_ptr &failure)
{
    try {
        // An exception_ptr can't be inspected directly, so it is thrown again and sorted by type,
        // the abandoned case first so it leaves the error untouched.
        std::rethrow_exception(failure);
    } catch (const SignInAbandoned &) {
        // A newer sign-in took its place: that one's result is what shows.
    } catch (const std::exception &error) {
        m_form.error = LoginForm::signInFailure(error);
    } catch (...) {
        m_form.error = LoginForm::noConnection;
    }
}

QCoro::Task<void> LoginViewModel::loadProviders()
{
    QPointer<LoginViewModel> self(this);
    AppState *state = &m_state;
    QSet<QString> providers;
    try {
        providers = co_await state->login().enabledSignInProviders();
    } catch (const std::exception &) {
        co_return; // without the list, only e-mail is offered
    }
    if (!self)
        co_return;
    m_form.providers = providers;
    Q_EMIT changed();
}

QCoro::Task<void> LoginViewModel::submit()
{
    QPointer<LoginViewModel> self(this);
    if (!m_form.canSubmit())
        co_return;
    // Copied because the fields can be edited during the request, and the confirmation notice must
    // name the address that was really sent.
    const QString address = m_form.submittedAddress();
    const QString password = m_form.password;
    const bool creating = m_form.creating;
    m_form.working = true;
    m_form.notice.reset();
    beginSignIn();
    Q_EMIT changed();
    AppState *state = &m_state;
    std::exception_ptr failure;
    bool waitsForConfirmation = false;
    try {
        // signUp() yields false when the account still has to be confirmed by e-mail, hence the
        // negation.
        if (creating)
            waitsForConfirmation = !(co_await state->login().signUp(address, password));
        else
            co_await state->login().signIn(address, password);
    } catch (...) {
        // Kept for later, since reporting it writes to the form and must wait for the check on
        // self.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_form.working = false;
    if (waitsForConfirmation) {
        m_form.notice = LoginForm::confirmationNotice(address);
        // Back to signing in, so the next submit uses the new account rather than creating it
        // again.
        m_form.creating = false;
    }
    if (failure)
        reportSignInFailure(failure);
    Q_EMIT changed();
}

QCoro::Task<void> LoginViewModel::send()
{
    QPointer<LoginViewModel> self(this);
    if (!m_form.canSendLink())
        co_return;
    const QString address = m_form.linkAddress();
    m_form.sending = true;
    m_form.error.reset();
    m_state.sheets().setErrorMessage(std::nullopt);
    Q_EMIT changed();
    AppState *state = &m_state;
    std::optional<QString> failure;
    try {
        co_await state->login().sendMagicLink(address);
    } catch (const std::exception &error) {
        failure = LoginForm::sendFailure(error);
    } catch (...) {
        failure = LoginForm::noConnection;
    }
    if (!self)
        co_return;
    // A failed resend leaves an earlier sentTo in place, so a code already received can still be
    // entered.
    if (failure)
        m_form.error = failure;
    else
        m_form.sentTo = address;
    m_form.sending = false;
    Q_EMIT changed();
}

QCoro::Task<void> LoginViewModel::verify()
{
    QPointer<LoginViewModel> self(this);
    if (!m_form.canVerify())
        co_return;
    m_form.verifying = true;
    beginSignIn();
    Q_EMIT changed();
    AppState *state = &m_state;
    // The code is checked against the address it was sent to, not the e-mail field; the
    // dereference depends on canVerify() refusing an empty sentTo.
    const QString address = *m_form.sentTo;
    const QString code = m_form.code;
    std::exception_ptr failure;
    bool refused = false;
    try {
        co_await state->login().verifyEmailCode(address, code);
    } catch (const SupabaseError &error) {
        // Statuses 400 and 403 count as a wrong code and get their own wording; a 500, for
        // example, keeps its original error.
        refused = error.kind() == SupabaseError::Case::http && (error.status() == 400 || error.status() == 403);
        failure = refused
            ? std::make_exception_ptr(SupabaseError::http(error.status(), std::nullopt, LoginForm::invalidCode))
            : std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Only a refused code is erased; after a network failure the digits stay, ready for another
    // try.
    if (refused)
        m_form.code.clear();
    m_form.verifying = false;
    if (failure)
        reportSignInFailure(failure);
    Q_EMIT changed();
}

} // namespace tavorn
