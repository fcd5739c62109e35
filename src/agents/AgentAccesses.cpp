/*
 * Keeps the chosen agent in the user defaults and the account's accesses in memory, and tells the
 * screen through changed(). Both requests are coroutines that can resume after the object is gone
 * or the person has signed out, so each takes a QPointer and a session scope before its first wait
 * and checks them after it. makeAccess() starts makeTask(), which hands the new token to
 * accessMade() and then reloads the list.
 */
#include "agents/AgentAccesses.h"

#include "agents/MCPAccess.h"
#include "app/AppState.h"
#include "platform/CancellationToken.h"
#include "platform/DetachedTask.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace tavorn {

AgentAccesses::AgentAccesses(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QObject *parent)
    : QObject(parent), m_state(state), m_defaults(defaults), m_allowLoopbackHttp(allowLoopbackHttp)
{ }

DocumentingAgent AgentAccesses::agent() const
{
    return DocumentingAgent::fromStored(agentRaw());
}

QString AgentAccesses::agentRaw() const
{
    return m_defaults.string(agentKey).value_or(DocumentingAgent(DocumentingAgent::claude).rawValue());
}

void AgentAccesses::setAgentRaw(const QString &raw)
{
    m_defaults.setValue(agentKey, raw);
    // Sent for an unchanged value too: a press on the chosen segment unchecks it, and the refresh
    // marks it again.
    Q_EMIT changed();
}

std::optional<AgentEndpoint> AgentAccesses::endpoint(const QString &token) const
{
    const std::optional<QString> url = m_state.mcp().mcpURL();
    if (!url)
        return std::nullopt;
    return AgentEndpoint::checked(*url, token, m_allowLoopbackHttp);
}

void AgentAccesses::showError(const QString &message)
{
    m_error = message;
    Q_EMIT changed();
}

QCoro::Task<void> AgentAccesses::reloadTokens()
{
    QPointer<AgentAccesses> self(this);
    AppState &state = m_state;
    // The list is the signed-in person's: once signed out, it is nobody's.
    const CancellationToken session = state.sessionScope();
    try {
        QList<AccessToken> tokens = co_await state.mcp().accessTokens();
        if (!self || session.isCancelled())
            co_return;
        m_tokens = std::move(tokens);
        m_error.reset();
    } catch (const std::exception &error) {
        if (!self || session.isCancelled())
            co_return;
        m_error = messageOf(error);
    }
    // Set after a failure too, so the screen replaces its spinner with the list it has; a
    // cancelled session returns above and leaves the flag as it was.
    m_loaded = true;
    Q_EMIT changed();
}

void AgentAccesses::makeAccess(const QString &prefix, bool writable, const QString &what)
{
    if (m_working)
        return;
    // Set before the task starts, so a second press is ignored until makeTask() clears it.
    m_working = true;
    Q_EMIT changed();
    startDetached(this, makeTask(agent(), prefix, writable), logFailure(what));
}

QCoro::Task<void> AgentAccesses::makeTask(DocumentingAgent agent, QString prefix, bool writable)
{
    QPointer<AgentAccesses> self(this);
    AppState &state = m_state;
    // A token made for the person who signed out is shown to nobody.
    const CancellationToken session = state.sessionScope();
    try {
        NewAccessToken made = co_await state.mcp().createAccessToken(agent.accessName(prefix), writable);
        if (!self)
            co_return;
        if (!session.isCancelled()) {
            accessMade(agent, std::move(made));
            Q_EMIT changed();
            co_await reloadTokens();
            if (!self)
                co_return;
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        if (!session.isCancelled())
            m_error = messageOf(error);
    }
    // Reached after success, an error and a sign-out alike; if it stayed set, makeAccess() would
    // refuse each later call.
    m_working = false;
    Q_EMIT changed();
}

} // namespace tavorn
