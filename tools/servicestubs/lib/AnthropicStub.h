#pragma once

#include "AnthropicScript.h"
#include "StubService.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// What the stand-in holds each Messages call to beyond the API's basics, for
// a client whose requests are known exactly (the application's own). A call
// that breaks one is answered 400 with the reason.
struct AnthropicRules
{
    // The one anthropic-version accepted; empty: any.
    QByteArray version;
    // The body's members, exactly (order aside); empty: any.
    QStringList members;
    // The calls since the script was set are one conversation: roles
    // alternate from the user's and end with one, the assistant messages
    // repeat the stand-in's replies in order, unchanged, and the message after
    // a reply with tool calls opens with one tool_result per call, in order.
    bool conversation = false;
};

// The Anthropic API: POST /v1/messages (JSON, or server-sent events when the
// body asks for "stream"), GET /v1/models and POST
// /v1/messages/count_tokens. Each Messages call answers with the script's
// next turn; once the script is spent it answers 400 with an
// invalid_request_error, so a test sees an unexpected extra call. A call
// without an x-api-key or bearer key, or with another key than the one set,
// answers 401; one without an anthropic-version header 400.
class AnthropicStub final : public StubService
{
public:
    static inline const QString serviceName = u"anthropic"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    // Reads <dataDir>/anthropic.json when it exists.
    void loadFrom(const QString &dataDir) override;

    void setScript(AnthropicScript script);
    int turnsLeft() const { return int(m_script.turns.size() - m_nextTurn); }
    // Only this key is accepted (any key when empty).
    void setApiKey(const QString &key) { m_apiKey = key; }
    // Replaces the rules (none at first); setScript keeps them.
    void setRules(AnthropicRules rules) { m_rules = std::move(rules); }
    // What GET /v1/models lists, newest first.
    void setModels(const QStringList &ids) { m_models = ids; }

private:
    HttpResponse messages(const HttpRequest &request);
    HttpResponse models() const;
    bool authorised(const HttpRequest &request) const;
    // Why a Messages call breaks the rules; empty when it keeps them.
    QString ruleBroken(const QJsonObject &body) const;
    QString conversationBroken(const QJsonArray &messages) const;

    AnthropicScript m_script;
    qsizetype m_nextTurn = 0;
    int m_messageCount = 0;
    int m_toolCount = 0;
    QString m_apiKey;
    AnthropicRules m_rules;
    // The content of each reply given since the script was set.
    QList<QJsonArray> m_replies;
    QStringList m_models{u"claude-sonnet-4-5"_s, u"claude-haiku-4-5"_s};
};

} // namespace tavorn::servicestubs
