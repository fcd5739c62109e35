#pragma once

#include "ai/AnthropicClient.h"
#include "ai/RepoReader.h"

#include <QJsonArray>
#include <QList>
#include <QString>

namespace tavorn {

// One conversation with a model on the Messages API about a code folder: it
// opens with the user's request, keeps each reply as the assistant's turn and
// answers the reply's tool calls with the repository reader, in order, in one
// user turn. The caller sends messages() with every call.
class RepoConversation
{
public:
    RepoConversation(RepoReader reader, const QString &request);

    const QJsonArray &messages() const { return m_messages; }

    // Keeps the reply's content blocks unchanged, as the next request repeats
    // them.
    void addReply(const AnthropicClient::Reply &reply);
    // Runs the calls on the reader and adds their results as one user turn.
    void answer(const QList<AnthropicClient::ToolUse> &calls);

    // The "path" a call asks for; empty when it names none.
    static QString pathOf(const AnthropicClient::ToolUse &call);

private:
    RepoReader m_reader;
    QJsonArray m_messages;
};

} // namespace tavorn
