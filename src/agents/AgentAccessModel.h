#pragma once

#include "agents/AgentEndpoint.h"
#include "agents/DocumentingAgent.h"
#include "backend/AccessToken.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class UserDefaults;

// What the access screen shows and does: the chosen tool, the account's
// accesses, creating one and showing its token once, and revoking. The
// token lives only here, until "Hecho" or the screen goes away.
class AgentAccessModel final : public QObject
{
    Q_OBJECT
public:
    static inline const QString agentKey = u"documentAgent"_s;

    struct Fresh
    {
        DocumentingAgent agent;
        QString token;
    };

    // `allowLoopbackHttp`: the endpoint may be plain http on this machine
    // (a test build).
    AgentAccessModel(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QObject *parent = nullptr);

    // The chosen tool: the stored text, Claude when it names none.
    DocumentingAgent agent() const;
    QString agentRaw() const;
    void setAgentRaw(const QString &raw);

    bool writable() const { return m_writable; }
    void setWritable(bool writable);

    bool loading() const { return m_loading; }
    bool working() const { return m_working; }
    const QList<AccessToken> &tokens() const { return m_tokens; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &copiedQuestion() const { return m_copied; }

    // The access just made with the endpoint its texts are built from, while
    // it is shown; nothing once "Hecho" was pressed or when the address or
    // the token is not fit to be put in a connection text.
    std::optional<std::pair<DocumentingAgent, AgentEndpoint>> freshConnection() const;

    QString connectTitle() const;
    QString connectToolTip() const;
    QStringList exampleQuestions() const;

    static QString badge(const AccessToken &token);
    static QString disconnectToolTip(const AccessToken &token);
    // "conectado <when> · usado <when>" or "… · aún sin usar".
    static QString usage(const AccessToken &token, const QDateTime &now);

    QCoro::Task<void> reload();
    void create();
    void revoke(const AccessToken &token);
    void done();
    void setCopiedQuestion(const QString &question);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> createTask(DocumentingAgent agent);
    QCoro::Task<void> revokeTask(QUuid id);
    void fail(const std::exception &error);

    AppState &m_state;
    UserDefaults &m_defaults;
    bool m_allowLoopbackHttp;
    QList<AccessToken> m_tokens;
    bool m_loading = true;
    bool m_writable = true;
    bool m_working = false;
    std::optional<Fresh> m_fresh;
    std::optional<QString> m_error;
    std::optional<QString> m_copied;
};

} // namespace tavorn
