#pragma once

#include "ai/AnthropicAPI.h"
#include "ai/AnthropicModel.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace tavorn {

// The Anthropic Messages API with the user's own key: one call tests the key,
// another sends one turn of a conversation the caller keeps. Each call is one
// request and one whole JSON answer, never retried nor streamed. Statuses
// become AnthropicError sentences; network and decoding failures pass
// through unchanged.
class AnthropicClient
{
public:
    using Model = AnthropicModel;

    // The tokens of one call.
    struct Usage
    {
        qint64 inputTokens = 0;
        qint64 outputTokens = 0;

        // What the call cost in dollars.
        double dollars(Model model) const;
        // Throws Json::DecodeError without both whole numbers.
        [[nodiscard]] static Usage fromJson(const QJsonObject &object);

        friend bool operator==(const Usage &, const Usage &) = default;
    };

    struct ToolUse
    {
        QString id;
        QString name;
        QJsonObject input;

        friend bool operator==(const ToolUse &, const ToolUse &) = default;
    };

    // One answer: its content blocks exactly as received (the next request
    // repeats them), the stop reason (empty when there is none) and usage.
    struct Reply
    {
        QJsonArray content;
        QString stopReason;
        Usage usage;

        // The text blocks' texts, one line break between them.
        QString text() const;
        // The tool_use blocks with a string id and name, in order.
        QList<ToolUse> toolUses() const;
    };

    static inline const QByteArray version = "2026-10-21";

    explicit AnthropicClient(QString key, AnthropicAPI api = AnthropicAPI::main());

    const QString &key() const { return m_key; }
    const AnthropicAPI &api() const { return m_api; }

    // Returns when Anthropic accepts the key (the models listing answers 2xx).
    QCoro::Task<void> check() const;
    // One Messages API call.
    QCoro::Task<Reply> message(Model model, QString system, QJsonArray messages, QJsonArray tools,
                               int maxTokens = 16000) const;

    // The pieces of the answer handling, shown to tests.
    // Throws the AnthropicError for a status outside 200 to 299.
    static void verify(int status, const QByteArray &body);
    // The request body: exactly model, max_tokens, system, messages, tools.
    static QByteArray messageBody(Model model, const QString &system, const QJsonArray &messages,
                                  const QJsonArray &tools, int maxTokens);
    // Throws Json::DecodeError for a body that is not JSON or a usage without
    // its numbers, AnthropicError for an answer of another shape.
    [[nodiscard]] static Reply readReply(const QByteArray &body);

private:
    QString m_key;
    AnthropicAPI m_api;
};

} // namespace tavorn
