/*
 * Scripted answers are served in the shape of the Anthropic API. handle() checks the key, then the
 * version header, then picks the route; messages() checks the body and the rules, takes the next
 * turn of the script and builds one message object, sent as JSON or cut into events by
 * eventStream(). Each successful reply is also kept in m_replies, against which
 * conversationBroken() compares the history that later calls send. The turn position and the kept
 * replies belong to one script and must be reset together, as setScript() does.
 */
#include "AnthropicStub.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse apiError(int status, const QString &type, const QString &message)
{
    const QJsonObject error{{u"type"_s, type}, {u"message"_s, message}};
    return HttpResponse::json(status, QJsonObject{{u"type"_s, u"error"_s}, {u"error"_s, error}});
}

// A scripted failure: the status with the API's error body, or no body.
HttpResponse failure(const AnthropicTurn &turn)
{
    if (turn.error.isEmpty())
        return HttpResponse::empty(turn.status);
    // The type sent with a failure follows from its status; one not listed here, such as 500, is
    // reported as api_error.
    static const QHash<int, QString> types{
        {400, u"invalid_request_error"_s}, {401, u"authentication_error"_s}, {402, u"billing_error"_s},
        {403, u"permission_error"_s},      {404, u"not_found_error"_s},      {429, u"rate_limit_error"_s},
        {529, u"overloaded_error"_s},
    };
    return apiError(turn.status, types.value(turn.status, u"api_error"_s), turn.error);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The blank line at the end is what closes a server-sent event. Compact JSON holds no raw line
// breaks, so the data always fits on its single "data: " line.
void addEvent(QByteArray &stream, const char *name, const QJsonObject &data)
{
    stream += "event: ";
    stream += name;
    stream += "\ndata: ";
    stream += compact(data);
    stream += "\n\n";
}

// The answer as the API streams it: message_start, ping, then per block a
// start, one delta and a stop, then message_delta and message_stop.
QByteArray eventStream(const QJsonObject &message)
{
    QByteArray stream;
    // message_start describes a message that has barely begun: no content, a null stop reason and
    // one output token. The final values come in message_delta, so a usage of 120 in and 4 out is
    // sent as 120 and 1 here and as 4 output tokens at the end.
    QJsonObject start = message;
    start.insert(u"content"_s, QJsonArray());
    start.insert(u"stop_reason"_s, QJsonValue::Null);
    QJsonObject startUsage = message.value(u"usage"_s).toObject();
    startUsage.insert(u"output_tokens"_s, 1);
    start.insert(u"usage"_s, startUsage);
    addEvent(stream, "message_start", {{u"type"_s, u"message_start"_s}, {u"message"_s, start}});
    addEvent(stream, "ping", {{u"type"_s, u"ping"_s}});

    const QJsonArray content = message.value(u"content"_s).toArray();
    for (int index = 0; index < content.size(); ++index) {
        const QJsonObject block = content.at(index).toObject();
        QJsonObject opened = block;
        QJsonObject delta;
        if (block.value(u"type"_s) == u"tool_use"_s) {
            // A tool call opens with an empty input, and the real one follows as JSON text inside
            // a string. A client has to collect partial_json and parse it to get the object back.
            opened.insert(u"input"_s, QJsonObject());
            delta = {{u"type"_s, u"input_json_delta"_s},
                     {u"partial_json"_s, QString::fromUtf8(compact(block.value(u"input"_s).toObject()))}};
        } else {
            opened.insert(u"text"_s, u""_s);
            delta = {{u"type"_s, u"text_delta"_s}, {u"text"_s, block.value(u"text"_s)}};
        }
        addEvent(stream, "content_block_start",
                 {{u"type"_s, u"content_block_start"_s}, {u"index"_s, index}, {u"content_block"_s, opened}});
        addEvent(stream, "content_block_delta",
                 {{u"type"_s, u"content_block_delta"_s}, {u"index"_s, index}, {u"delta"_s, delta}});
        addEvent(stream, "content_block_stop", {{u"type"_s, u"content_block_stop"_s}, {u"index"_s, index}});
    }
    const QJsonObject stop{{u"stop_reason"_s, message.value(u"stop_reason"_s)}, {u"stop_sequence"_s, QJsonValue::Null}};
    const QJsonObject usage{{u"output_tokens"_s, message.value(u"usage"_s).toObject().value(u"output_tokens"_s)}};
    addEvent(stream, "message_delta", {{u"type"_s, u"message_delta"_s}, {u"delta"_s, stop}, {u"usage"_s, usage}});
    addEvent(stream, "message_stop", {{u"type"_s, u"message_stop"_s}});
    return stream;
}

} // namespace

// The message and tool counters are not reset, so generated ids keep rising across scripts and do
// not repeat within one stub.
void AnthropicStub::setScript(AnthropicScript script)
{
    m_script = std::move(script);
    m_nextTurn = 0;
    m_replies.clear();
}

void AnthropicStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"anthropic.json"_s));
    // A missing file is normal and passes silently. An unreadable or malformed one is reported on
    // stderr; in all three cases the script set before stays, because fromJson() throws before
    // setScript() is entered.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tavorn-services: no se puede leer %s\n", qPrintable(file.fileName()));
        return;
    }
    try {
        setScript(AnthropicScript::fromJson(file.readAll()));
    } catch (const std::invalid_argument &error) {
        std::fprintf(stderr, "tavorn-services: %s\n", error.what());
    }
}

bool AnthropicStub::authorised(const HttpRequest &request) const
{
    QByteArray key = request.header("x-api-key");
    const QByteArray authorization = request.header("authorization");
    // The bearer token counts only when x-api-key is absent or empty; a wrong x-api-key is not
    // made good by a matching bearer token. mid(7) cuts off "Bearer " with its space.
    if (key.isEmpty() && authorization.startsWith("Bearer "))
        key = authorization.mid(7);
    if (key.isEmpty())
        return false;
    return m_apiKey.isEmpty() || key == m_apiKey.toUtf8();
}

HttpResponse AnthropicStub::handle(const HttpRequest &request)
{
    // The order decides which error a client sees: a call without a key to an unknown path gets
    // 401, not 404. These checks also come before messages(), so a call refused here uses up no
    // turn.
    if (!authorised(request))
        return apiError(401, u"authentication_error"_s, u"invalid x-api-key"_s);
    if (request.header("anthropic-version").isEmpty())
        return apiError(400, u"invalid_request_error"_s, u"anthropic-version: header is required"_s);
    if (!m_rules.version.isEmpty() && request.header("anthropic-version") != m_rules.version)
        return apiError(400, u"invalid_request_error"_s,
                        u"anthropic-version: expected %1"_s.arg(QString::fromLatin1(m_rules.version)));
    if (request.method == u"POST"_s && request.path == u"/v1/messages"_s)
        return messages(request);
    // A rough count of one token per four bytes of body, rounded down but at least 1: 10 bytes
    // give 2, and an empty body gives 1.
    if (request.method == u"POST"_s && request.path == u"/v1/messages/count_tokens"_s)
        return HttpResponse::json(200, QJsonObject{{u"input_tokens"_s, qMax(1, int(request.body.size() / 4))}});
    if (request.method == u"GET"_s && request.path == u"/v1/models"_s)
        return models();
    return apiError(404, u"not_found_error"_s, u"Not found"_s);
}

HttpResponse AnthropicStub::messages(const HttpRequest &request)
{
    // Malformed JSON yields an empty object, which the check below then refuses for its missing
    // members.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (!body.value(u"model"_s).isString() || !body.value(u"messages"_s).isArray())
        return apiError(400, u"invalid_request_error"_s, u"model and messages are required"_s);
    // Checked before a turn is taken, so a refused call changes neither the script position nor
    // the kept replies, and a corrected one gets the same turn.
    if (const QString broken = ruleBroken(body); !broken.isEmpty())
        return apiError(400, u"invalid_request_error"_s, broken);
    if (m_nextTurn >= m_script.turns.size())
        return apiError(400, u"invalid_request_error"_s, u"the stand-in's script has no turn left"_s);
    // The position moves on before the status is looked at, so a scripted failure uses up its
    // turn. It adds nothing to m_replies, however, so the client can repeat the same conversation
    // on its next call.
    const AnthropicTurn &turn = m_script.turns.at(m_nextTurn++);
    if (turn.status != 200)
        return failure(turn);

    QJsonArray content;
    bool callsTool = false;
    for (const QJsonValue &value : turn.content) {
        QJsonObject block = value.toObject();
        if (block.value(u"type"_s) == u"tool_use"_s) {
            callsTool = true;
            // The counter rises only for calls without an id of their own: the first of those
            // becomes toolu_stub_1, whatever ids the script gave to others.
            if (!block.contains(u"id"_s))
                block.insert(u"id"_s, u"toolu_stub_%1"_s.arg(++m_toolCount));
            if (!block.value(u"input"_s).isObject())
                block.insert(u"input"_s, QJsonObject());
        }
        content.append(block);
    }
    // Stored after the ids and inputs are filled in, because the client sends back what it
    // received and the comparison is exact.
    m_replies.append(content);
    QJsonObject usage{{u"input_tokens"_s, 10}, {u"output_tokens"_s, 5}};
    // The script's usage replaces the defaults member by member: {"output_tokens": 4} still
    // reports 10 input tokens, and members without a default are added.
    for (auto it = turn.usage.begin(); it != turn.usage.end(); ++it)
        usage.insert(it.key(), it.value());
    const QString stopReason = !turn.stopReason.isEmpty() ? turn.stopReason : callsTool ? u"tool_use"_s : u"end_turn"_s;
    const QJsonObject message{{u"id"_s, u"msg_stub_%1"_s.arg(++m_messageCount)},
                              {u"type"_s, u"message"_s},
                              {u"role"_s, u"assistant"_s},
                              {u"model"_s, body.value(u"model"_s)},
                              {u"content"_s, content},
                              {u"stop_reason"_s, stopReason},
                              {u"stop_sequence"_s, QJsonValue::Null},
                              {u"usage"_s, usage}};

    HttpResponse response;
    if (body.value(u"stream"_s).toBool()) {
        response.body = eventStream(message);
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream; charset=utf-8")));
        response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    } else {
        response = HttpResponse::json(200, message);
    }
    // m_messageCount was raised while the message was built, so both ids share a number:
    // msg_stub_3 travels with req_stub_3.
    response.headers.append(qMakePair(QByteArray("request-id"), "req_stub_" + QByteArray::number(m_messageCount)));
    response.headers.append(turn.headers);
    return response;
}

QString AnthropicStub::ruleBroken(const QJsonObject &body) const
{
    // Sorted copies are compared, so the order of the expected list does not matter, but one
    // member too many fails just as one too few does.
    if (!m_rules.members.isEmpty()) {
        QStringList members = body.keys();
        QStringList expected = m_rules.members;
        members.sort();
        expected.sort();
        if (members != expected)
            return u"the body's members are %1, expected %2"_s.arg(members.join(u", "_s), expected.join(u", "_s));
    }
    if (m_rules.conversation)
        return conversationBroken(body.value(u"messages"_s).toArray());
    return {};
}

namespace {

// The ids of a reply's tool calls, in order.
QStringList toolCallIDs(const QJsonArray &content)
{
    QStringList ids;
    for (const QJsonValue &block : content) {
        if (block.toObject().value(u"type"_s) == u"tool_use"_s)
            ids.append(block.toObject().value(u"id"_s).toString());
    }
    return ids;
}

// Why a user message does not answer these tool calls: it must open with one
// tool_result per call, in the calls' order, and hold no other result.
QString resultsBroken(const QJsonValue &content, const QStringList &calls, qsizetype index)
{
    const QJsonArray blocks = content.toArray();
    // Results are gathered from the whole message, not only its start, so an extra or repeated one
    // makes the lists differ. For calls a and b, results in the order b, a are refused as well.
    QStringList answered;
    for (const QJsonValue &block : blocks) {
        if (block.toObject().value(u"type"_s) == u"tool_result"_s)
            answered.append(block.toObject().value(u"tool_use_id"_s).toString());
    }
    // The ids alone do not show position: text followed by the results for a and b has the right
    // ids but fails here, since one of its first two blocks is text. The minimum keeps the range
    // inside a message shorter than the list of calls. With no calls the range is empty, so plain
    // string content passes.
    const bool resultsFirst
        = std::all_of(blocks.begin(), blocks.begin() + std::min(blocks.size(), calls.size()),
                      [](const QJsonValue &block) { return block.toObject().value(u"type"_s) == u"tool_result"_s; });
    if (answered == calls && resultsFirst)
        return {};
    return u"messages.%1: tool results %2 do not answer the tool calls %3 in order"_s.arg(index).arg(
        u"["_s + answered.join(u", "_s) + u"]"_s, u"["_s + calls.join(u", "_s) + u"]"_s);
}

} // namespace

// One pass over the messages, with replies counting the assistant messages matched so far. It
// serves both as the index of the next kept reply to compare and as the total checked at the end.
QString AnthropicStub::conversationBroken(const QJsonArray &messages) const
{
    if (messages.isEmpty())
        return u"messages: at least one message is required"_s;
    qsizetype replies = 0;
    for (qsizetype index = 0; index < messages.size(); ++index) {
        const QJsonObject message = messages.at(index).toObject();
        const QString role = message.value(u"role"_s).toString();
        const QString expected = index % 2 == 0 ? u"user"_s : u"assistant"_s;
        if (role != expected)
            return u"messages.%1: roles must alternate from user; expected %2, got %3"_s.arg(index).arg(expected, role);
        const QJsonValue content = message.value(u"content"_s);
        if (!content.isString() && !content.isArray())
            return u"messages.%1: content must be a string or a list of blocks"_s.arg(index);
        if (role == u"assistant"_s) {
            // The bound is tested first, so at() stays within the list. Replies are kept as
            // arrays, so an assistant message whose content is a plain string does not match, even
            // with the same text.
            if (replies >= m_replies.size() || content != QJsonValue(m_replies.at(replies)))
                return u"messages.%1: the assistant message does not repeat reply %2 unchanged"_s.arg(index).arg(replies
                                                                                                                 + 1);
            ++replies;
        } else if (index > 0) {
            // A user message after the first follows an assistant message that has just been
            // matched, because the roles alternate. So replies is at least 1 here and the index is
            // valid.
            const QStringList calls = toolCallIDs(m_replies.at(replies - 1));
            if (const QString broken = resultsBroken(content, calls, index); !broken.isEmpty())
                return broken;
        }
    }
    // Roles start with the user at index 0, so an even number of messages ends with the
    // assistant's.
    if (messages.size() % 2 == 0)
        return u"messages: the last message must be the user's"_s;
    // Too many replies were already refused in the loop, so only too few can be left. After two
    // replies the call needs five messages; one with three repeats a single reply and is refused.
    if (replies != m_replies.size())
        return u"messages: %1 of the %2 replies given are repeated"_s.arg(replies).arg(m_replies.size());
    return {};
}

HttpResponse AnthropicStub::models() const
{
    QJsonArray data;
    for (const QString &id : m_models) {
        data.append(QJsonObject{{u"type"_s, u"model"_s},
                                {u"id"_s, id},
                                {u"display_name"_s, id},
                                {u"created_at"_s, u"2025-01-01T00:00:00Z"_s}});
    }
    QJsonObject list{{u"data"_s, data}, {u"has_more"_s, false}};
    // first() and last() need a non-empty list, so an empty one reports null for both ids.
    list.insert(u"first_id"_s, m_models.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_models.first()));
    list.insert(u"last_id"_s, m_models.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_models.last()));
    return HttpResponse::json(200, list);
}

} // namespace tavorn::servicestubs
