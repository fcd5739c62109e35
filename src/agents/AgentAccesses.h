#pragma once

#include "agents/AgentEndpoint.h"
#include "agents/DocumentingAgent.h"
#include "backend/AccessToken.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class UserDefaults;

// What both access sheets keep of the outside AIs: the tool chosen under
// the user default "documentAgent", the account's accesses with the error
// of the last request, and the making of a new access, whose token the
// sheet's own model keeps (accessMade) and nobody else sees.
class AgentAccesses : public QObject
{
    Q_OBJECT
public:
    static inline const QString agentKey = u"documentAgent"_s;

    // The chosen tool: the stored text, Claude when it names none.
    DocumentingAgent agent() const;
    QString agentRaw() const;
    void setAgentRaw(const QString &raw);

    const QList<AccessToken> &tokens() const { return m_tokens; }
    // The accesses were read once, well or badly.
    bool loaded() const { return m_loaded; }
    // An access is being made.
    bool working() const { return m_working; }
    const std::optional<QString> &error() const { return m_error; }

    // Reads the account's accesses again; a failure keeps the list and
    // becomes error().
    QCoro::Task<void> reloadTokens();

Q_SIGNALS:
    void changed();

protected:
    // `allowLoopbackHttp`: the endpoint may be plain http on this machine
    // (a test build).
    AgentAccesses(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QObject *parent);

    // Makes an access named "<prefix> · <tool>" for the chosen tool, one at
    // a time: accessMade() takes it, then the list is read again. `what`
    // names the action in the log of a failure nobody saw.
    void makeAccess(const QString &prefix, bool writable, const QString &what);
    virtual void accessMade(DocumentingAgent agent, NewAccessToken made) = 0;

    // The connection texts' endpoint for `token`: nothing when the backend
    // has no MCP address or either is unfit for such a text.
    std::optional<AgentEndpoint> endpoint(const QString &token) const;

    void showError(const QString &message);

    AppState &m_state;
    UserDefaults &m_defaults;

private:
    QCoro::Task<void> makeTask(DocumentingAgent agent, QString prefix, bool writable);

    bool m_allowLoopbackHttp;
    QList<AccessToken> m_tokens;
    bool m_loaded = false;
    bool m_working = false;
    std::optional<QString> m_error;
};

} // namespace tavorn
