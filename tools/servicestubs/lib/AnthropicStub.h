#pragma once

#include "AnthropicScript.h"
#include "StubService.h"

#include <QStringList>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// The Anthropic API: POST /v1/messages (JSON, or server-sent events when the
// body asks for "stream"), GET /v1/models and POST
// /v1/messages/count_tokens. Each Messages call answers with the script's
// next turn; once the script is spent it answers 400 with an
// invalid_request_error, so a test sees an unexpected extra call. A call
// without an x-api-key or bearer key, or with another key than the one set,
// answers 401.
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
    // What GET /v1/models lists, newest first.
    void setModels(const QStringList &ids) { m_models = ids; }

private:
    HttpResponse messages(const HttpRequest &request);
    HttpResponse models() const;
    bool authorised(const HttpRequest &request) const;

    AnthropicScript m_script;
    qsizetype m_nextTurn = 0;
    int m_messageCount = 0;
    int m_toolCount = 0;
    QString m_apiKey;
    QStringList m_models{u"claude-sonnet-4-5"_s, u"claude-haiku-4-5"_s};
};

} // namespace tavorn::servicestubs
