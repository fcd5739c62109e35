#include "agents/AgentAccessModel.h"

#include "agents/AccessTokenAgent.h"
#include "app/AppState.h"
#include "model/ServerDate.h"
#include "platform/DetachedTask.h"
#include "platform/RelativeDate.h"
#include "platform/UserDefaults.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

AgentAccessModel::AgentAccessModel(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QObject *parent)
    : QObject(parent), m_state(state), m_defaults(defaults), m_allowLoopbackHttp(allowLoopbackHttp)
{ }

DocumentingAgent AgentAccessModel::agent() const
{
    return DocumentingAgent::fromStored(agentRaw());
}

QString AgentAccessModel::agentRaw() const
{
    return m_defaults.string(agentKey).value_or(DocumentingAgent(DocumentingAgent::claude).rawValue());
}

void AgentAccessModel::setAgentRaw(const QString &raw)
{
    m_defaults.setValue(agentKey, raw);
    Q_EMIT changed();
}

void AgentAccessModel::setWritable(bool writable)
{
    m_writable = writable;
    Q_EMIT changed();
}

std::optional<std::pair<DocumentingAgent, AgentEndpoint>> AgentAccessModel::freshConnection() const
{
    const std::optional<QString> url = m_state.mcpURL();
    if (!m_fresh || !url)
        return std::nullopt;
    const std::optional<AgentEndpoint> endpoint = AgentEndpoint::checked(*url, m_fresh->token, m_allowLoopbackHttp);
    if (!endpoint)
        return std::nullopt;
    return std::pair(m_fresh->agent, *endpoint);
}

QString AgentAccessModel::connectTitle() const
{
    return m_working ? u"Conectando…"_s : u"Conectar "_s + agent().inSentence();
}

QString AgentAccessModel::connectToolTip() const
{
    return u"Crear un acceso a tus productos para "_s + agent().inSentence();
}

QStringList AgentAccessModel::exampleQuestions() const
{
    const std::optional<Product> product = m_state.selectedProduct();
    const QString name = product ? product->name : u"mi producto"_s;
    return {u"¿Qué hay en marcha en %1 y qué queda por decidir?"_s.arg(name),
            u"Resúmeme las decisiones técnicas de %1."_s.arg(name),
            u"Escribe en Tavorn una spec para la función de exportar a PDF."_s,
            u"Lee este repositorio y documenta %1 en Tavorn."_s.arg(name)};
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
    const std::optional<QDateTime> used = token.lastUsedAt ? ServerDate::parse(*token.lastUsedAt) : std::nullopt;
    if (used)
        line += u" · usado "_s + RelativeDate::format(*used, now);
    else
        line += u" · aún sin usar"_s;
    return line;
}

QCoro::Task<void> AgentAccessModel::reload()
{
    QPointer<AgentAccessModel> self(this);
    AppState &state = m_state;
    try {
        QList<AccessToken> tokens = co_await state.accessTokens();
        if (!self)
            co_return;
        m_tokens = std::move(tokens);
        m_error.reset();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_error = messageOf(error);
    }
    m_loading = false;
    Q_EMIT changed();
}

void AgentAccessModel::create()
{
    if (m_working)
        return;
    m_working = true;
    Q_EMIT changed();
    startDetached(this, createTask(agent()), logFailure(u"conectar una IA"_s));
}

QCoro::Task<void> AgentAccessModel::createTask(DocumentingAgent agent)
{
    QPointer<AgentAccessModel> self(this);
    const QString name = agent.accessName(u"Conectar"_s);
    const bool writable = m_writable;
    try {
        NewAccessToken made = co_await m_state.createAccessToken(name, writable);
        if (!self)
            co_return;
        m_fresh = Fresh{agent, std::move(made.token)};
        Q_EMIT changed();
        co_await reload();
        if (!self)
            co_return;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_error = messageOf(error);
    }
    m_working = false;
    Q_EMIT changed();
}

void AgentAccessModel::revoke(const AccessToken &token)
{
    startDetached(this, revokeTask(token.id), logFailure(u"desconectar una IA"_s));
}

QCoro::Task<void> AgentAccessModel::revokeTask(QUuid id)
{
    QPointer<AgentAccessModel> self(this);
    AppState &state = m_state;
    try {
        co_await state.revokeAccessToken(id);
    } catch (const std::exception &error) {
        if (self) {
            m_error = messageOf(error);
            Q_EMIT changed();
        }
        co_return;
    }
    if (self)
        co_await reload();
}

void AgentAccessModel::done()
{
    m_fresh.reset();
    Q_EMIT changed();
}

void AgentAccessModel::setCopiedQuestion(const QString &question)
{
    m_copied = question;
    Q_EMIT changed();
}

} // namespace tavorn
