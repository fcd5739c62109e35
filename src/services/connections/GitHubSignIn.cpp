/*
 * Runs the device flow as one coroutine that may outlive its object. What it needs after a wait is
 * copied into locals first, and the destructor ends m_scope, which cancels the token that is
 * checked after each wait.
 */
#include "services/connections/GitHubSignIn.h"

#include "app/AppState.h"
#include "github/GitHubClient.h"
#include "github/GitHubFeature.h"
#include "platform/Clipboard.h"

#include <QPointer>
#include <QUrl>

namespace tavorn {

GitHubSignIn::GitHubSignIn(AppState &state, QString clientID, QObject *parent)
    : QObject(parent), m_state(state), m_clientID(std::move(clientID))
{ }

GitHubSignIn::~GitHubSignIn()
{
    m_scope.end();
}

void GitHubSignIn::setDeviceCode(std::optional<GitHubDeviceCode> code)
{
    m_deviceCode = std::move(code);
    Q_EMIT deviceCodeChanged();
}

QCoro::Task<void> GitHubSignIn::deviceFlow()
{
    QPointer self(this);
    AppState &state = m_state;
    // Cancelled by whichever ends first, this object or the session.
    const CancellationToken stop = CancellationToken::either(m_scope.token(), state.sessionScope());
    const QString clientID = m_clientID;
    const GitHubEndpoints endpoints = state.github().endpoints();
    const GitHubDeviceCode code = co_await GitHubClient::startDeviceFlow(endpoints, clientID);
    // Without this return, setDeviceCode would run on an object deleted during the wait.
    if (stop.isCancelled())
        co_return;
    setDeviceCode(code);
    Clipboard::copy(code.userCode);
    // Only GitHub's own page: the answer names the address to open.
    if (GitHubClient::isVerificationAddress(code.verificationUri, endpoints))
        state.openURL(QUrl(code.verificationUri));
    try {
        const QString token = co_await GitHubClient::waitForToken(endpoints, clientID, code, state.clock(), stop);
        if (!stop.isCancelled())
            co_await state.github().connectGitHub(token);
    } catch (...) {
        // A failure of connectGitHub also comes through here, and the code is cleared only if the
        // object still exists.
        if (self)
            setDeviceCode(std::nullopt);
        throw;
    }
    if (self)
        setDeviceCode(std::nullopt);
}

} // namespace tavorn
