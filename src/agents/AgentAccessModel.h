#pragma once

#include "agents/AgentAccesses.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace tavorn {

// What the access screen shows and does: the chosen tool, the account's
// accesses, creating one and showing its token once, and revoking. The
// token lives only here, until "Hecho" or the screen goes away.
class AgentAccessModel final : public AgentAccesses
{
    Q_OBJECT
public:
    struct Fresh
    {
        DocumentingAgent agent;
        QString token;
    };

    // `allowLoopbackHttp`: the endpoint may be plain http on this machine
    // (a test build).
    AgentAccessModel(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QObject *parent = nullptr);

    bool writable() const { return m_writable; }
    void setWritable(bool writable);

    bool loading() const { return !loaded(); }
    // The user's own connections: every access but the one Tavorn's jobs
    // on this computer use.
    QList<AccessToken> connections() const;
    // That one, listed apart: removing it would only make the next job
    // create it again.
    std::optional<AccessToken> jobAccess() const;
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

    void create();
    void revoke(const AccessToken &token);
    void done();
    void setCopiedQuestion(const QString &question);

private:
    void accessMade(DocumentingAgent agent, NewAccessToken made) override;
    QCoro::Task<void> revokeTask(QUuid id);

    bool m_writable = true;
    std::optional<Fresh> m_fresh;
    std::optional<QString> m_copied;
};

} // namespace tavorn
