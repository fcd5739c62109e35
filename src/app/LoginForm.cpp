/*
 * Works out the sign-in screen's texts and enabled states from the form's fields, and turns
 * exceptions into sentences for the user. Nothing derived is stored, so each answer follows the
 * fields as they are at the call. The functions change no field, which lets the view ask for
 * everything again at each refresh.
 */
#include "app/LoginForm.h"

#include "backend/SupabaseError.h"
#include "platform/Error.h"
#include "platform/NetworkError.h"
#include "platform/Text.h"

using namespace Qt::StringLiterals;

namespace tavorn {

QString LoginForm::title() const
{
    // The code step shows the sign-in title even when it was reached with `creating` set.
    return creating && !showsCodeStep() ? u"Crea tu cuenta"_s : u"Entra en Tavorn"_s;
}

bool LoginForm::canSubmit() const
{
    // Signing in takes a password of any length but zero; the minimum applies to new ones.
    // Graphemes are counted, so an emoji made of several code units is one character.
    const qsizetype needed = creating ? newPasswordLength : 1;
    return email.contains(u'@') && Text::graphemeCount(password) >= needed && !working;
}

bool LoginForm::canSendLink() const
{
    return linkAddress().contains(u'@') && !sending;
}

bool LoginForm::canVerify() const
{
    return sentTo && code.size() == codeLength && !verifying;
}

QString LoginForm::linkAddress() const
{
    // The address the code went to wins over the field, so sending again reaches the address shown
    // on the code step.
    return Text::trimBlanks(sentTo.value_or(email));
}

QString LoginForm::submittedAddress() const
{
    return Text::trimBlanks(email);
}

QString LoginForm::passwordPlaceholder() const
{
    return creating ? u"Contraseña (al menos 8 caracteres)"_s : u"Contraseña"_s;
}

QString LoginForm::submitLabel() const
{
    return creating ? u"Crear cuenta"_s : u"Entrar"_s;
}

std::optional<QString> LoginForm::submitHint() const
{
    // Silent during a request and on the code step as well, where this form is not the one being
    // filled in.
    if (working || sentTo || email.isEmpty() || password.isEmpty())
        return std::nullopt;
    if (!email.contains(u'@'))
        return u"Escribe tu correo completo, con su @."_s;
    // Seven characters give the hint and eight do not, the same limit canSubmit() applies.
    if (creating && Text::graphemeCount(password) < newPasswordLength)
        return u"La contraseña necesita al menos %1 caracteres."_s.arg(newPasswordLength);
    return std::nullopt;
}

QString LoginForm::submitToolTip() const
{
    if (const auto hint = submitHint())
        return *hint;
    return creating ? u"Crear tu cuenta de Tavorn con este correo y contraseña"_s
                    : u"Entrar con tu correo y contraseña"_s;
}

std::optional<LoginForm::Message> LoginForm::message(const std::optional<QString> &stateError) const
{
    if (error)
        return Message{*error, true};
    if (stateError)
        return Message{*stateError, true};
    if (notice)
        return Message{*notice, false};
    if (const auto hint = submitHint())
        return Message{*hint, false};
    return std::nullopt;
}

QString LoginForm::filteredCode(const QString &typed)
{
    QString digits;
    for (const QChar character : typed) {
        // Other characters are skipped and do not end the code: "12-34 567" gives "123456", with
        // the 7 dropped because six are already kept.
        if (character.isNumber() && digits.size() < codeLength)
            digits.append(character);
    }
    return digits;
}

QString LoginForm::confirmationNotice(const QString &address)
{
    return u"Te hemos enviado un correo a %1 para confirmar la cuenta. Ábrelo y vuelve a entrar."_s.arg(address);
}

QString LoginForm::codeStepExplanation(const QString &address)
{
    return u"Te hemos enviado un correo a **%1**. Escribe el código de 6 dígitos o abre el enlace en "
           "este ordenador."_s.arg(address);
}

QString LoginForm::signInFailure(const std::exception &error)
{
    // The order goes from the most specific text to the most general: the backend's own message,
    // then the fixed one for the network, then whatever the exception says.
    if (const auto *backend = dynamic_cast<const SupabaseError *>(&error))
        return backend->message();
    if (dynamic_cast<const NetworkError *>(&error))
        return noConnection;
    return messageOf(error);
}

QString LoginForm::sendFailure(const std::exception &error)
{
    if (const auto *backend = dynamic_cast<const SupabaseError *>(&error)) {
        // 429 is HTTP's status for too many requests, so waiting helps and the backend's text is
        // not shown.
        if (backend->isHttp(429))
            return u"Demasiados intentos. Espera un minuto."_s;
        return u"No se pudo enviar el correo. "_s + backend->message();
    }
    // Unlike signInFailure(), every other kind of exception is reported as a lost connection.
    return noConnection;
}

} // namespace tavorn
