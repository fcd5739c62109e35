/*
 * Answers JSON-RPC 2.0 messages sent by HTTP POST for callers that hold an access token. A request
 * passes the method check, the limit on recent failed accesses, the token lookup and the JSON
 * parse, in that order, before a message is run. Single messages and batches meet in answer(),
 * which picks the handler by method name and wraps its encoded result together with the message's
 * id. Answers travel as encoded bytes rather than JSON objects, so their size can be measured and
 * large pages are not encoded again. The failed accesses per client are the state kept here
 * between requests; token uses go to m_uses.
 */
#include "McpService.h"

#include "ApiFailure.h"
#include "ArgumentCheck.h"
#include "Credentials.h"
#include "McpCatalog.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

// JSON-RPC's own error codes.
constexpr int parseError = -32700;
constexpr int invalidRequest = -32600;
constexpr int methodNotFound = -32601;
constexpr int invalidParams = -32602;
constexpr int internalError = -32603;

// Bounds of one request's work: a batch runs at most this many messages, and
// answers stop once this many bytes were made, so no request of any token
// holds the backend (one thread for every client) for long.
constexpr qsizetype maxBatchMessages = 100;
constexpr qsizetype maxAnswerBytes = 16 * 1024 * 1024;
// A server error of JSON-RPC's implementation-defined range.
constexpr int answerTooLarge = -32002;

// Newest first: initialize() falls back to the first entry when the client asks for a version not
// listed here.
const QStringList protocolVersions{u"2025-11-25"_s, u"2025-06-18"_s, u"2025-03-26"_s, u"2024-11-05"_s};

// A failure the client gets as a JSON-RPC error.
struct RpcError
{
    // Thrown by callTool() and getPrompt(), caught in answer(), which copies both fields into the
    // "error" member beside the message's id.
    int code;
    QString message;
};

QJsonObject errorMessage(const QJsonValue &id, int code, const QString &message)
{
    return QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"error", QJsonObject{{"code", code}, {"message", message}}}};
}

// For failures met before a message's own id is known, hence the null id.
HttpResponse rpcFailure(int status, int code, const QString &message)
{
    return HttpResponse::json(status, errorMessage(QJsonValue::Null, code, message));
}

QJsonObject tooLarge(const QJsonValue &id)
{
    return errorMessage(id, answerTooLarge,
                        u"La respuesta pasa de %1 MB: pide menos cada vez."_s.arg(maxAnswerBytes / (1024 * 1024)));
}

HttpResponse unauthorized()
{
    // No word on why: a wrong token and a revoked one read the same.
    return rpcFailure(401, -32001,
                      u"Hace falta un acceso de Tavorn válido: «Authorization: Bearer <token>» o el parámetro «key»."_s)
        .withHeader("WWW-Authenticate", "Bearer realm=\"tavorn\"");
}

HttpResponse tooManyWrongTokens(qint64 retryAfterSeconds)
{
    return rpcFailure(429, -32002, u"Demasiados accesos no válidos: espera un minuto."_s)
        .withHeader("Retry-After", QByteArray::number(retryAfterSeconds));
}

// The agent word of a token name "<purpose> · <agent>": its last piece
// between middle dots, trimmed; the whole name when that leaves nothing.
QString agentOf(const QString &tokenName)
{
    // "docs · helper" splits into "docs " and " helper" and gives "helper". "docs ·" has one piece
    // left and gives "docs", while "docs · " ends in a blank piece and gives the whole name back.
    const QStringList pieces = tokenName.split(QChar(0x00B7), Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? QString() : pieces.last().trimmed();
    return last.isEmpty() ? tokenName : last;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A JSON value on its own, as a member's value: a string, a number or null.
QByteArray compactValue(const QJsonValue &value)
{
    // QJsonDocument holds an array or an object but no bare value, so the value is wrapped in an
    // array and the brackets are cut off again: 7 is written as [7] and comes back as 7.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

// Encoded JSON as a JSON string, as QJsonDocument writes one (control
// characters, quote and backslash escaped, the rest as it is), straight from
// its UTF-8: a large page's text is not turned into UTF-16 and back.
QByteArray jsonString(const QByteArray &utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    QByteArray out;
    // Room for the two quotes and one escape in eight bytes; a text with more escapes than that
    // still works, at the cost of growing the buffer.
    out.reserve(utf8.size() + utf8.size() / 8 + 2);
    out.append('"');
    for (const char c : utf8) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // pass for control characters; as unsigned they are 0x80 or more and are copied untouched.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != '"' && u != '\\') {
            out.append(c);
            continue;
        }
        out.append('\\');
        switch (u) {
        case '"':
        case '\\':
            out.append(c);
            break;
        case '\b':
            out.append('b');
            break;
        case '\f':
            out.append('f');
            break;
        case '\n':
            out.append('n');
            break;
        case '\r':
            out.append('r');
            break;
        case '\t':
            out.append('t');
            break;
        default:
            out.append("u00");
            out.append(hex[u >> 4]);
            out.append(hex[u & 0xf]);
        }
    }
    out.append('"');
    return out;
}

QJsonObject textResult(const QString &text, bool isError)
{
    QJsonObject result{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}};
    if (isError)
        result.insert(u"isError"_s, true);
    return result;
}

} // namespace

HttpResponse McpService::handle(const HttpRequest &request)
{
    if (request.method != QLatin1String("POST")) {
        // No server-to-client stream and no sessions to end.
        return HttpResponse::json(405, errorMessage(QJsonValue::Null, methodNotFound, u"Method not allowed"_s))
            .withHeader("Allow", "POST");
    }
    // Checked before the token is looked up, so a blocked client costs no database query. Refused
    // requests are not added to the list, so repeating them does not prolong the wait.
    if (recentWrongTokens(request.peer) >= wrongTokensPerMinute) {
        // Times are appended in order, so the first is the oldest. If it is 45 seconds old the
        // client is told to wait 15; the lower bound of 1 covers the clock moving on since the
        // count was taken.
        const qint64 waited = m_wrongTokens.value(request.peer).first().secsTo(m_clock.now());
        return tooManyWrongTokens(std::max<qint64>(1, 60 - waited));
    }
    const std::optional<AgentAccess> access = authenticate(request);
    if (!access) {
        // A request with no token at all counts here like one with a wrong token.
        m_wrongTokens[request.peer].append(m_clock.now());
        return unauthorized();
    }

    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return rpcFailure(400, parseError, u"Parse error: the body is not JSON"_s);
    if (document.isArray())
        return answerBatch(document.array(), *access);
    if (!document.isObject())
        return rpcFailure(400, invalidRequest, u"Invalid Request"_s);
    // No value means the message called for no answer, which HTTP expresses as 202 with an empty
    // body.
    const std::optional<QByteArray> reply = answer(document.object(), *access);
    if (!reply)
        return HttpResponse::empty(202);
    if (reply->size() > maxAnswerBytes)
        return HttpResponse::json(200, tooLarge(document.object().value(u"id"_s)));
    // The response is built from an empty object and its body then replaced, because the reply is
    // encoded already and would otherwise have to be parsed first.
    HttpResponse response = HttpResponse::json(200, QJsonObject());
    response.body = *reply;
    return response;
}

// Batches, as the older protocol allowed them. The answers are joined as
// encoded, each once; a message past the bytes bound is not run, and its
// answer says why.
HttpResponse McpService::answerBatch(const QJsonArray &messages, const AgentAccess &access)
{
    if (messages.isEmpty())
        return rpcFailure(400, invalidRequest, u"Invalid Request: empty batch"_s);
    if (messages.size() > maxBatchMessages) {
        return rpcFailure(400, invalidRequest,
                          u"Invalid Request: a batch holds at most %1 messages"_s.arg(maxBatchMessages));
    }
    QByteArrayList answers;
    // Sum of the answers kept so far, compared before the next message is run. With answers of 9
    // MB each, the second still runs because 9 is under 16, and the third is refused at 18.
    qsizetype bytes = 0;
    for (const QJsonValue &message : messages) {
        std::optional<QByteArray> one;
        if (!message.isObject())
            one = compact(errorMessage(QJsonValue::Null, invalidRequest, u"Invalid Request"_s));
        else if (bytes > maxAnswerBytes)
            one = compact(tooLarge(message.toObject().value(u"id"_s)));
        else
            one = answer(message.toObject(), access);
        if (!one)
            continue;
        QByteArray encoded = std::move(*one);
        // Swapped before it is counted, so the sum covers what is really sent.
        if (encoded.size() > maxAnswerBytes)
            encoded = compact(tooLarge(message.toObject().value(u"id"_s)));
        bytes += encoded.size();
        answers.append(std::move(encoded));
    }
    if (answers.isEmpty())
        return HttpResponse::empty(202);
    HttpResponse response = HttpResponse::json(200, QJsonDocument(QJsonArray()));
    // A batch with one answer still gets an array, as the client sent one.
    response.body = '[' + answers.join(',') + ']';
    return response;
}

qsizetype McpService::recentWrongTokens(const QString &client)
{
    const auto found = m_wrongTokens.find(client);
    if (found == m_wrongTokens.end())
        return 0;
    // Read once, so the entries are measured against the same moment.
    const QDateTime now = m_clock.now();
    found->removeIf([&](const QDateTime &at) { return at.secsTo(now) >= 60; });
    // Dropping the emptied entry keeps the hash from holding a client whose failures have expired.
    if (found->isEmpty()) {
        m_wrongTokens.erase(found);
        return 0;
    }
    return found->size();
}

std::optional<AgentAccess> McpService::authenticate(const HttpRequest &request)
{
    QByteArray token;
    const QByteArray authorization = request.header("authorization");
    // The query key is read when there is no Authorization header. A header with another scheme
    // leaves the token empty and is refused, even if the query holds a key.
    if (authorization.startsWith("Bearer "))
        token = authorization.mid(7).trimmed();
    else if (authorization.isEmpty())
        token = request.queryValue(u"key"_s).toUtf8();
    if (token.isEmpty())
        return std::nullopt;
    // An unknown token changes nothing.
    Statement find = m_db.prepare(
        u"SELECT id, user_id, name, can_write, last_used_at IS NULL FROM access_tokens WHERE token_hash = ?"_s);
    find.bind(1, Credentials::sha256Hex(token));
    if (!find.next())
        return std::nullopt;
    AgentAccess access{find.value(0).toString(), find.value(1).toString(), agentOf(find.value(2).toString()),
                       find.value(3).toLongLong() != 0};
    const bool firstUse = find.value(4).toLongLong() != 0;
    // The row's columns are read above, before the statement is reset; m_uses works on the same
    // database and is called once this query is finished.
    find.reset();
    m_uses.used(access.tokenID, m_clock.nowMicros(), firstUse);
    return access;
}

std::optional<QByteArray> McpService::answer(const QJsonObject &message, const AgentAccess &access)
{
    // Presence decides, not the value: a message with "id": null is still treated as a request and
    // answered.
    const bool isRequest = message.contains(u"id"_s);
    const QJsonValue id = message.value(u"id"_s);
    const QJsonValue method = message.value(u"method"_s);
    if (!method.isString()) {
        // A client's answer to a request of ours (we send none), or junk.
        if (!isRequest || message.contains(u"result"_s) || message.contains(u"error"_s))
            return std::nullopt;
        return compact(errorMessage(id, invalidRequest, u"Invalid Request: no method"_s));
    }
    if (!isRequest)
        return std::nullopt; // notifications/initialized, notifications/cancelled, …
    const QString name = method.toString();
    const QJsonObject params = message.value(u"params"_s).toObject();
    QByteArray result;
    // Handlers return the bare result or throw. An RpcError keeps its own code, while an
    // ApiFailure that gets this far becomes a general internal error without its details.
    try {
        if (name == u"initialize")
            result = compact(initialize(params));
        else if (name == u"ping")
            result = compact(QJsonObject());
        else if (name == u"tools/list")
            result = compact(QJsonObject{{"tools", McpCatalog::tools()}});
        else if (name == u"tools/call")
            result = callTool(params, access);
        else if (name == u"prompts/list")
            result = compact(QJsonObject{{"prompts", McpCatalog::prompts()}});
        else if (name == u"prompts/get")
            result = compact(getPrompt(params));
        else
            return compact(errorMessage(id, methodNotFound, u"Method not found: %1"_s.arg(name.left(80))));
    } catch (const RpcError &error) {
        return compact(errorMessage(id, error.code, error.message));
    } catch (const ApiFailure &) {
        return compact(errorMessage(id, internalError, u"Tavorn no ha podido completar la llamada."_s));
    }
    // Joined by hand because result is encoded JSON already; whatever a handler returns must
    // therefore be one complete JSON value.
    return "{\"jsonrpc\":\"2.0\",\"id\":" + compactValue(id) + ",\"result\":" + result + '}';
}

QJsonObject McpService::initialize(const QJsonObject &params) const
{
    // A missing or non-string version reads as an empty text, which is not in the list and so gets
    // the newest version, as an unknown one does.
    const QString asked = params.value(u"protocolVersion"_s).toString();
    return QJsonObject{
        {"protocolVersion", protocolVersions.contains(asked) ? asked : protocolVersions.first()},
        {"capabilities",
         QJsonObject{{"tools", QJsonObject{{"listChanged", false}}}, {"prompts", QJsonObject{{"listChanged", false}}}}},
        {"serverInfo", QJsonObject{{"name", "tavorn"}, {"title", "Tavorn"}, {"version", "1.0.0"}}},
        {"instructions", McpCatalog::instructions()}};
}

// Fails in two ways. An unknown tool is thrown as a JSON-RPC error; refused arguments and failures
// of the tool itself come back as a normal result marked isError, with the reason as its text.
QByteArray McpService::callTool(const QJsonObject &params, const AgentAccess &access)
{
    const QString name = params.value(u"name"_s).toString();
    const QJsonObject entry = McpCatalog::tool(name);
    if (entry.isEmpty())
        throw RpcError{invalidParams, u"Herramienta desconocida: %1"_s.arg(name.left(80))};
    // Left-out arguments count as an empty object, so the schema check decides whether something
    // required is missing. An explicit null is passed on as it is.
    const QJsonValue arguments = params.contains(u"arguments"_s) ? params.value(u"arguments"_s) : QJsonObject();
    if (const auto fault = checkArguments(entry.value(u"inputSchema"_s).toObject(), arguments))
        return compact(textResult(*fault, true));
    try {
        const QJsonObject structured = m_tools.call(name, arguments.toObject(), access);
        // The structured result is encoded once: the text block holds the
        // same JSON as a string.
        const QByteArray json = compact(structured);
        // The guide is prose, so its text block carries the guide itself rather than the JSON
        // around it. For other tools {"a":1} becomes "{\"a\":1}".
        const QByteArray text
            = name == u"documentation_guide" ? compactValue(structured.value(u"guide"_s)) : jsonString(json);
        return "{\"content\":[{\"type\":\"text\",\"text\":" + text + "}],\"structuredContent\":" + json + '}';
    } catch (const ToolError &error) {
        return compact(textResult(error.message, true));
    } catch (const ApiFailure &failure) {
        // A value the tables refuse, said in the tables' words.
        const QJsonObject body = QJsonDocument::fromJson(failure.response.body).object();
        // The "details" text is preferred, then "message"; a body that is not a JSON object leaves
        // the reason empty.
        const QString why = body.value(u"details"_s).toString(body.value(u"message"_s).toString());
        return compact(textResult(u"Tavorn no ha podido guardar el cambio: %1."_s.arg(why), true));
    }
}

QJsonObject McpService::getPrompt(const QJsonObject &params) const
{
    // The name is checked before the catalog is asked for messages, and cut to 80 characters in
    // the error so that a long one is not echoed whole.
    const QString name = params.value(u"name"_s).toString();
    if (!McpCatalog::hasPrompt(name))
        throw RpcError{invalidParams, u"Prompt desconocido: %1"_s.arg(name.left(80))};
    return QJsonObject{{"description", McpCatalog::prompts().first().toObject().value(u"description"_s)},
                       {"messages", McpCatalog::promptMessages(name, params.value(u"arguments"_s).toObject())}};
}

} // namespace tavorn::devbackend
