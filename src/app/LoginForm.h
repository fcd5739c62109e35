#pragma once

#include <QSet>
#include <QString>

#include <exception>
#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// The sign-in screen's own state and every decision drawn from it: what the
// screen titles, enables and says. LoginView holds one and runs the requests.
struct LoginForm
{
    QString email;
    QString password;
    bool creating = false;
    QSet<QString> providers;
    bool working = false;
    std::optional<QString> notice;
    QString code;
    bool sending = false;
    bool verifying = false;
    // While set, the screen shows the code step for this address.
    std::optional<QString> sentTo;
    std::optional<QString> error;

    static constexpr int codeLength = 6;
    static constexpr int newPasswordLength = 8;

    bool showsCodeStep() const { return sentTo.has_value(); }
    QString title() const;
    bool showsGitHub() const { return providers.contains(u"github"_s); }
    // The "@" test looks at the address as typed; the requests trim it.
    bool canSubmit() const;
    bool canSendLink() const;
    bool canVerify() const;
    // Where a (re)sent link goes: the code step's address, else the field's.
    QString linkAddress() const;
    QString submittedAddress() const;

    QString passwordPlaceholder() const;
    QString submitLabel() const;
    QString submitToolTip() const;
    // Why the filled-in form cannot be sent yet: an address without "@", or
    // a new password under eight characters. Nothing until both fields hold
    // something, so typing the address is not interrupted.
    std::optional<QString> submitHint() const;

    struct Message
    {
        QString text;
        bool isError = false;
        bool operator==(const Message &) const = default;
    };
    // The line under the form: the screen's error, else the state's error,
    // else the notice, else why the form cannot be sent.
    std::optional<Message> message(const std::optional<QString> &stateError) const;

    // Digits only (any script's), at most six.
    static QString filteredCode(const QString &typed);
    // The notice after a sign-up that waits for its confirmation e-mail.
    static QString confirmationNotice(const QString &address);
    static QString codeStepExplanation(const QString &address);

    // What a failed request says.
    static QString signInFailure(const std::exception &error);
    static QString sendFailure(const std::exception &error);
    static inline const QString invalidCode = u"El código no es válido o ha caducado."_s;
    static inline const QString noConnection = u"No hay conexión con el servidor."_s;
    static inline const QString gitHubNotice = u"Sigue en el navegador: autoriza Tavorn en GitHub y volverás aquí."_s;
};

} // namespace tavorn
