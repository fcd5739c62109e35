/*
 * Builds the MCP address from the backend's base URL and lists, creates and revokes access tokens
 * through the client held by the application state. The three token calls are coroutines that
 * fetch the client first and throw `notConfigured` without one, while `mcpURL` reports that same
 * absence as an empty optional.
 */
#include "agents/MCPAccess.h"

#include "app/AppState.h"
#include "app/NeedingConnection.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString tokensTable = u"access_tokens"_s;
constexpr qsizetype tokenNameLength = 60;

} // namespace

MCPAccess::MCPAccess(AppState &state) : m_state(state)
{ }

std::optional<QString> MCPAccess::mcpURL() const
{
    SupabaseClient *client = m_state.client();
    if (!client)
        return std::nullopt;
    QString base = client->baseURL().toString();
    // Strips every trailing slash, so a base ending in "//" is chopped twice and the joined path
    // has one slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/functions/v1/mcp"_s;
}

QCoro::Task<QList<AccessToken>> MCPAccess::accessTokens()
{
    SupabaseClient *client = m_state.client();
    // Inside a coroutine this throw reaches the caller when it awaits the task.
    if (!client)
        throw SupabaseError::notConfigured();
    const SupabaseClient::Query query{{u"select"_s, AccessToken::columns}, {u"order"_s, u"created_at.desc"_s}};
    const QJsonArray rows = co_await needingConnection(u"Ver las conexiones"_s, client->select(tokensTable, query));
    QList<AccessToken> tokens;
    tokens.reserve(rows.size());
    for (const QJsonValue &row : rows)
        tokens.append(AccessToken::fromJson(Json::decodeValue<QJsonObject>(row, tokensTable)));
    co_return tokens;
}

QCoro::Task<NewAccessToken> MCPAccess::createAccessToken(QString name, bool writable)
{
    SupabaseClient *client = m_state.client();
    if (!client)
        throw SupabaseError::notConfigured();
    // Trimming comes before the cut, so leading spaces don't use up the 60 graphemes; a name of
    // spaces alone ends up empty and becomes "Agente".
    QString tokenName = Text::leftGraphemes(Text::trimWhitespace(name), tokenNameLength);
    if (tokenName.isEmpty())
        tokenName = u"Agente"_s;
    QJsonObject params{{u"token_name"_s, tokenName}, {u"writable"_s, writable}};
    const QJsonValue answer
        = co_await needingConnection(u"Conectar una IA"_s, client->rpc(u"create_access_token"_s, params));
    co_return NewAccessToken::fromJson(Json::decodeValue<QJsonObject>(answer, u"create_access_token"_s));
}

QCoro::Task<void> MCPAccess::revokeAccessToken(QUuid tokenID)
{
    SupabaseClient *client = m_state.client();
    if (!client)
        throw SupabaseError::notConfigured();
    // This filter limits the removal to the row with this id.
    const SupabaseClient::Query where{{u"id"_s, u"eq."_s + Uuid::lower(tokenID)}};
    co_await needingConnection(u"Desconectar una IA"_s, client->remove(tokensTable, where));
}

} // namespace tavorn
