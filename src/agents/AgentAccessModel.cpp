/*
 * Provides the texts, lists and actions for connecting AI tools to the user's products through
 * access tokens. A new token is held in m_fresh by accessMade(), offered with its endpoint by
 * freshConnection() and dropped by done(). Revoking runs as a detached coroutine that reloads the
 * token list on success, while the plain setters announce their change at once through changed().
 */
#include "agents/AgentAccessModel.h"

#include "agents/AccessTokenAgent.h"
#include "agents/MCPAccess.h"
#include "ai/AIState.h"
#include "app/AppState.h"
#include "model/ServerDate.h"
#include "platform/DetachedTask.h"
#include "platform/RelativeDate.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

AgentAccessModel::AgentAccessModel(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QObject *parent)
    : AgentAccesses(state, defaults, allowLoopbackHttp, parent)
{ }

void AgentAccessModel::setWritable(bool writable)
{
    m_writable = writable;
    Q_EMIT changed();
}

// The endpoint is worked out again on each call, so a held token gives nothing while endpoint()
// yields none for it.
std::optional<std::pair<DocumentingAgent, AgentEndpoint>> AgentAccessModel::freshConnection() const
{
    if (!m_fresh)
        return std::nullopt;
    const std::optional<AgentEndpoint> checked = endpoint(m_fresh->token);
    if (!checked)
        return std::nullopt;
    return std::pair(m_fresh->agent, *checked);
}

QString AgentAccessModel::connectTitle() const
{
    return working() ? u"Conectando…"_s : u"Conectar "_s + agent().inSentence();
}

QString AgentAccessModel::connectToolTip() const
{
    return u"Crear un acceso a tus productos para "_s + agent().inSentence();
}

QStringList AgentAccessModel::exampleQuestions() const
{
    const std::optional<Product> product = m_state.selectedProduct();
    // Without a selected product the questions still read well, with "mi producto" in place of its
    // name.
    const QString name = product ? product->name : u"mi producto"_s;
    return {u"¿Qué hay en marcha en %1 y qué queda por decidir?"_s.arg(name),
            u"Resúmeme las decisiones técnicas de %1."_s.arg(name),
            u"Escribe en Tavorn una spec para la función de exportar a PDF."_s,
            u"Lee este repositorio y documenta %1 en Tavorn."_s.arg(name)};
}

// Leaves out the tokens that carry the reserved name; jobAccess() looks for that same name, so no
// token appears in both.
QList<AccessToken> AgentAccessModel::connections() const
{
    QList<AccessToken> own;
    for (const AccessToken &token : tokens()) {
        if (token.name != AIState::pmTokenName)
            own.append(token);
    }
    return own;
}

std::optional<AccessToken> AgentAccessModel::jobAccess() const
{
    for (const AccessToken &token : tokens()) {
        if (token.name == AIState::pmTokenName)
            return token;
    }
    return std::nullopt;
}

QString AgentAccessModel::badge(const AccessToken &token)
{
    return token.canWrite ? u"Lee y escribe"_s : u"Solo lee"_s;
}

QString AgentAccessModel::disconnectToolTip(const AccessToken &token)
{
    return AccessTokenAgent::agentName(token) + u" dejará de poder usar Tavorn"_s;
}

QString AgentAccessModel::usage(const AccessToken &token, const QDateTime &now)
{
    QString line;
    if (const std::optional<QDateTime> created = ServerDate::parse(token.createdAt))
        line = u"conectado "_s + RelativeDate::format(*created, now);
    // A token with no last use, or one whose date cannot be parsed, reads as not used yet.
    const std::optional<QDateTime> used = token.lastUsedAt ? ServerDate::parse(*token.lastUsedAt) : std::nullopt;
    if (used)
        line += u" · usado "_s + RelativeDate::format(*used, now);
    else
        line += u" · aún sin usar"_s;
    return line;
}

void AgentAccessModel::create()
{
    makeAccess(u"Conectar"_s, m_writable, u"conectar una IA"_s);
}

// A later token replaces the one held before, so at most one is offered as fresh.
void AgentAccessModel::accessMade(DocumentingAgent agent, NewAccessToken made)
{
    m_fresh = Fresh{agent, std::move(made.token)};
}

void AgentAccessModel::revoke(const AccessToken &token)
{
    // The id is passed by value because the coroutine may outlive the token this reference points
    // to.
    startDetached(this, revokeTask(token.id), logFailure(u"desconectar una IA"_s));
}

QCoro::Task<void> AgentAccessModel::revokeTask(QUuid id)
{
    // The model can be destroyed while the call is pending, so after the wait self is tested
    // before any member is used.
    QPointer<AgentAccessModel> self(this);
    AppState &state = m_state;
    // Taken before the wait, so that an answer arriving after this session was cancelled neither
    // shows an error nor reloads the list.
    const CancellationToken session = state.sessionScope();
    try {
        co_await state.mcp().revokeAccessToken(id);
    } catch (const std::exception &error) {
        // The error is shown only to the session that asked, and the list stays as it was because
        // the task ends here.
        if (self && !session.isCancelled())
            showError(messageOf(error));
        co_return;
    }
    if (self && !session.isCancelled())
        co_await reloadTokens();
}

void AgentAccessModel::done()
{
    // Forgets the held token, so freshConnection() is empty by the time listeners hear of the
    // change.
    m_fresh.reset();
    Q_EMIT changed();
}

void AgentAccessModel::setCopiedQuestion(const QString &question)
{
    m_copied = question;
    Q_EMIT changed();
}

} // namespace tavorn
