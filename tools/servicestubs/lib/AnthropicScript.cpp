/*
 * A JSON script becomes a list of AnthropicTurn values here, and three shortcuts build single
 * turns in code. fromJson() checks the outer shape and passes each turn to turnFrom(); both report
 * problems through fail(), so a script is either read whole or rejected with an exception. An
 * absent stop reason or usage stays empty, and the default is chosen when the turn is answered.
 */
#include "AnthropicScript.h"

#include <QJsonDocument>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

// Always throws, which is why the checks that call it go on without a return of their own.
void fail(const char *what)
{
    throw std::invalid_argument(std::string("anthropic script: ") + what);
}

AnthropicTurn turnFrom(const QJsonObject &object)
{
    AnthropicTurn turn;
    if (object.contains(u"status"_s)) {
        // toInt() gives 0 for anything that is not a whole number, so a quoted "429" ends in the
        // range check too.
        turn.status = object.value(u"status"_s).toInt();
        if (turn.status < 100 || turn.status > 599)
            fail("a status is a number from 100 to 599");
        turn.error = object.value(u"error"_s).toString();
        // Content, usage and headers next to a status are not read. {"status": 200} therefore
        // becomes a successful turn with no content blocks.
        return turn;
    }
    if (!object.value(u"content"_s).isArray())
        fail("a turn needs a content array");
    turn.content = object.value(u"content"_s).toArray();
    for (const QJsonValue &block : std::as_const(turn.content)) {
        const QString type = block.toObject().value(u"type"_s).toString();
        if (type != u"text"_s && type != u"tool_use"_s)
            fail("content blocks are text or tool_use");
        if (type == u"tool_use"_s && !block.toObject().value(u"name"_s).isString())
            fail("a tool_use block needs a name");
    }
    // A missing or mistyped value turns into an empty string or object here, which later selects
    // the default.
    turn.stopReason = object.value(u"stop_reason"_s).toString();
    turn.usage = object.value(u"usage"_s).toObject();
    const QJsonObject headers = object.value(u"headers"_s).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        turn.headers.append({it.key().toLatin1(), it.value().toString().toLatin1()});
    return turn;
}

} // namespace

AnthropicTurn AnthropicTurn::text(const QString &text)
{
    AnthropicTurn turn;
    turn.content.append(QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, text}});
    return turn;
}

AnthropicTurn AnthropicTurn::toolUse(const QString &name, const QJsonObject &input)
{
    AnthropicTurn turn;
    turn.content.append(QJsonObject{{u"type"_s, u"tool_use"_s}, {u"name"_s, name}, {u"input"_s, input}});
    return turn;
}

AnthropicTurn AnthropicTurn::failure(int status, const QString &error)
{
    AnthropicTurn turn;
    turn.status = status;
    turn.error = error;
    return turn;
}

AnthropicScript AnthropicScript::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        fail("not a JSON object");
    const QJsonValue turns = document.object().value(u"turns"_s);
    if (!turns.isArray())
        fail("no turns array");
    AnthropicScript script;
    for (const QJsonValue &turn : turns.toArray()) {
        if (!turn.isObject())
            fail("a turn is an object");
        script.turns.append(turnFrom(turn.toObject()));
    }
    return script;
}

} // namespace tavorn::servicestubs
