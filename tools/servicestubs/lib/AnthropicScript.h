#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace tavorn::servicestubs {

// What the scripted model answers, one turn per Messages API call:
//
//   {"turns": [
//     {"content": [{"type": "tool_use", "name": "Read", "input": {"file_path": "src/main.ts"}}]},
//     {"content": [{"type": "text", "text": "Hecho."}], "stop_reason": "end_turn",
//      "usage": {"input_tokens": 120, "output_tokens": 4},
//      "headers": {"anthropic-ratelimit-unified-status": "allowed"}}
//   ]}
//
// A turn's stop reason defaults to "tool_use" when it calls a tool and to
// "end_turn" otherwise; its usage to 10 tokens in and 5 out. Tool calls get
// ids ("toolu_stub_<n>") when the script gives none. A turn may instead fail
// the call: {"status": 429, "error": "Rate limited"} answers that status with
// the API's error body, or with an empty body when "error" is left out.
struct AnthropicTurn
{
    QJsonArray content;
    int status = 200;
    QString error;
    QString stopReason;
    QJsonObject usage;
    QList<QPair<QByteArray, QByteArray>> headers; // added to the answer

    static AnthropicTurn text(const QString &text);
    static AnthropicTurn toolUse(const QString &name, const QJsonObject &input);
    static AnthropicTurn failure(int status, const QString &error = {});
};

struct AnthropicScript
{
    QList<AnthropicTurn> turns;

    // Throws std::invalid_argument on a malformed script.
    static AnthropicScript fromJson(const QByteArray &json);
};

} // namespace tavorn::servicestubs
