#pragma once

#include "github/GitHubRecords.h"
#include "platform/FlowScope.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// The one-click GitHub sign-in of the connection sheet, through GitHub's
// device flow: asks for a code, shows it and puts it on the clipboard,
// opens GitHub's page where it is typed, waits for the person's answer and
// connects the token. The code stays shown until the sign-in has ended.
class GitHubSignIn final : public QObject
{
    Q_OBJECT
public:
    GitHubSignIn(AppState &state, QString clientID, QObject *parent = nullptr);
    // The sign-in ends with its sheet: no further token request, and an
    // approval given later connects nothing.
    ~GitHubSignIn() override;

    // The code GitHub waits for; nothing while no sign-in waits.
    const std::optional<GitHubDeviceCode> &deviceCode() const { return m_deviceCode; }

    // Throws the sign-in's failure (a refusal, an expired code, the
    // network); the code is then no longer shown.
    QCoro::Task<void> deviceFlow();

Q_SIGNALS:
    void deviceCodeChanged();

private:
    void setDeviceCode(std::optional<GitHubDeviceCode> code);

    AppState &m_state;
    QString m_clientID;
    std::optional<GitHubDeviceCode> m_deviceCode;
    FlowScope m_scope;
};

} // namespace tavorn
