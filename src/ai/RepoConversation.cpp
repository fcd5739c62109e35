/*
 * Builds the growing list of turns that the Messages API expects, starting with the user's
 * request. For each model reply, addReply must run before answer, because every tool result refers
 * by id to a call in the assistant turn just before it.
 */
#include "ai/RepoConversation.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tavorn {

RepoConversation::RepoConversation(RepoReader reader, const QString &request) : m_reader(std::move(reader))
{
    m_messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, request}});
}

void RepoConversation::addReply(const AnthropicClient::Reply &reply)
{
    m_messages.append(QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, reply.content}});
}

void RepoConversation::answer(const QList<AnthropicClient::ToolUse> &calls)
{
    QJsonArray results;
    for (const AnthropicClient::ToolUse &call : calls) {
        results.append(QJsonObject{{u"type"_s, u"tool_result"_s},
                                   {u"tool_use_id"_s, call.id},
                                   {u"content"_s, m_reader.run(call.name, call.input)}});
    }
    m_messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, results}});
}

QString RepoConversation::pathOf(const AnthropicClient::ToolUse &call)
{
    // A missing path and one that is not a string both give an empty text.
    const QJsonValue path = call.input.value(u"path"_s);
    return path.isString() ? path.toString() : QString();
}

} // namespace tavorn
