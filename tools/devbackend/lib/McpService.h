#pragma once

#include "Database.h"
#include "HttpExchange.h"
#include "McpTools.h"
#include "ServerTime.h"
#include "TokenUseMarks.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace tavorn::devbackend {

// functions/v1/mcp: the MCP server "tavorn" over streamable HTTP, without
// sessions. Every message is one JSON-RPC 2.0 POST answered with JSON;
// notifications get 202 and no body, any other method 405. The caller is an
// access token, as "Authorization: Bearer <token>" or the query key "key",
// looked up by its hash; a token that is missing, wrong or revoked gets 401
// and leaves no trace, a known one has its last use kept (TokenUseMarks).
// A client that sent 20 wrong tokens within a minute gets 429 for every
// request until the oldest of them is a minute old, so tokens cannot be
// guessed at speed.
// A batch holds at most 100 messages, and no answer passes 16 MB: past that
// the client gets a JSON-RPC error instead of the work being done.
class McpService final
{
public:
    McpService(Database &db, RowStore &rows, ProcedureService &procedures, ServerClock &clock)
        : m_db(db), m_clock(clock), m_tools(db, rows, procedures, clock), m_uses(db)
    { }

    HttpResponse handle(const HttpRequest &request);
    // Stores the tokens' latest uses, before access_tokens is read.
    void recordTokenUses() { m_uses.recordPending(); }

    static constexpr int wrongTokensPerMinute = 20;

private:
    // Forgets the client's wrong tokens older than a minute; how many are left.
    qsizetype recentWrongTokens(const QString &client);

    std::optional<AgentAccess> authenticate(const HttpRequest &request);
    // The answer to one request message, encoded, or nothing for a notification.
    std::optional<QByteArray> answer(const QJsonObject &message, const AgentAccess &access);
    HttpResponse answerBatch(const QJsonArray &messages, const AgentAccess &access);
    QJsonObject initialize(const QJsonObject &params) const;
    // The call's "result" member, encoded.
    QByteArray callTool(const QJsonObject &params, const AgentAccess &access);
    QJsonObject getPrompt(const QJsonObject &params) const;

    Database &m_db;
    ServerClock &m_clock;
    McpTools m_tools;
    TokenUseMarks m_uses;
    QHash<QString, QList<QDateTime>> m_wrongTokens; // by client address
};

} // namespace tavorn::devbackend
