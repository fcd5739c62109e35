// The backend's MCP endpoint and the access tokens that AI tools use on it.
#include "app/AppState.h"

#include "app/NeedingConnection.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/Uuid.h"

namespace tavorn {

namespace {

const QString tokensTable = QStringLiteral("access_tokens");
// Counted in graphemes, so an emoji built from several code points uses up one of the 60 and is
// not cut in half.
constexpr qsizetype tokenNameLength = 60;

} // namespace

// Gives nothing without a client. Slashes at the end of the base URL are cut first, however many
// there are, so the joined path does not begin with a double slash.
std::optional<QString> AppState::mcpURL() const
{
    if (!m_client)
        return std::nullopt;
    QString base = m_client->baseURL().toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/functions/v1/mcp");
}

QCoro::Task<QList<AccessToken>> AppState::accessTokens()
{
    if (!m_client)
        throw SupabaseError::notConfigured();
    // The newest token comes first; the order is the backend's and is kept as received.
    const SupabaseClient::Query query{{QStringLiteral("select"), AccessToken::columns},
                                      {QStringLiteral("order"), QStringLiteral("created_at.desc")}};
    const QJsonArray rows =
        co_await needingConnection(QStringLiteral("Ver las conexiones"), m_client->select(tokensTable, query));
    QList<AccessToken> tokens;
    tokens.reserve(rows.size());
    for (const QJsonValue &row : rows)
        tokens.append(AccessToken::fromJson(Json::decodeValue<QJsonObject>(row, tokensTable)));
    co_return tokens;
}

QCoro::Task<NewAccessToken> AppState::createAccessToken(QString name, bool writable)
{
    if (!m_client)
        throw SupabaseError::notConfigured();
    // Trimming comes before the cut, so leading blanks do not use up the limit. A name of blanks
    // alone ends up empty here and takes the default below.
    QString tokenName = Text::leftGraphemes(Text::trimWhitespace(name), tokenNameLength);
    if (tokenName.isEmpty())
        tokenName = QStringLiteral("Agente");
    QJsonObject params{{QStringLiteral("token_name"), tokenName}, {QStringLiteral("writable"), writable}};
    const QJsonValue answer = co_await needingConnection(
        QStringLiteral("Conectar una IA"), m_client->rpc(QStringLiteral("create_access_token"), params));
    co_return NewAccessToken::fromJson(Json::decodeValue<QJsonObject>(answer, QStringLiteral("create_access_token")));
}

QCoro::Task<void> AppState::revokeAccessToken(QUuid tokenID)
{
    if (!m_client)
        throw SupabaseError::notConfigured();
    // This filter confines the delete to the row with that id; without it the request would name
    // the whole table.
    const SupabaseClient::Query where{{QStringLiteral("id"), QStringLiteral("eq.") + Uuid::lower(tokenID)}};
    co_await needingConnection(QStringLiteral("Desconectar una IA"), m_client->remove(tokensTable, where));
}

} // namespace tavorn
