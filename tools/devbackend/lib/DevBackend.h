#pragma once

#include "AuthService.h"
#include "FaultScript.h"
#include "GuardedServer.h"
#include "Outbox.h"
#include "RequestLog.h"
#include "TableRegistry.h"

#include "platform/Clock.h"

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace tavorn::devbackend {

class HttpFrontend;
class PendingReply;
class WriteBatch;

struct DevBackendOptions
{
    QString dataDir; // empty: a temporary folder removed with the backend
    QString anonKey; // empty: a fresh random key
    Clock *clock = nullptr; // null: the system clock
    TableRegistry tables = TableRegistry::standard();
};

// The local Tavorn backend on loopback: auth, rows, remote procedures and
// storage as the app speaks them, with its data in SQLite under dataDir.
// Tests run it in-process and script faults:
//
//   DevBackend backend;
//   backend.start();
//   backend.faults().failNext("/auth/v1/token?grant_type=refresh_token", 500);
//   backend.hold("POST /rest/v1/rpc/sync_page");   ... backend.release();
//   backend.requestLog().count("POST", "/auth/v1/token", "grant_type=refresh_token");
class DevBackend final : public QObject
{
    Q_OBJECT
public:
    explicit DevBackend(DevBackendOptions options = {}, QObject *parent = nullptr);
    ~DevBackend() override;

    // Listens on 127.0.0.1 (0: a free port). False when the port is taken.
    bool start(quint16 port = 0);
    // Stops listening and closes every connection, held and hung ones too.
    void stop();
    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // http://127.0.0.1:<port>, no trailing slash
    QString anonKey() const { return m_anonKey; }
    QString dataDir() const { return m_dataDir; }

    // Faults: a status or body once, n times or always, 429, a hang past the
    // client's time-out, a dropped connection.
    FaultScript &faults() { return m_faults; }
    // Requests that match are kept unanswered until release(); they are
    // handled then, in arrival order. Patterns as in FaultScript.
    void hold(const QString &pattern);
    // Handles the held requests of this pattern (all when empty) and stops holding it.
    void release(const QString &pattern = {});
    int heldCount() const;
    // Held requests whose client is still connected: one that gave up
    // leaves this count once the backend has seen its connection close.
    int heldConnectedCount() const;

    // Every request seen, with no secrets.
    const RequestLog &requestLog() const { return m_log; }
    void clearRequestLog() { m_log.clear(); }
    // Keeps only the newest entries; the program keeps a thousand.
    void setRequestLogCapacity(qsizetype capacity) { m_log.setCapacity(capacity); }

    const QList<Mail> &outbox() const;
    const Mail *latestMailTo(const QString &address) const;
    QString outboxFile() const;

    // Sessions: every access token issued so far expires now; new ones last
    // `seconds`; refresh tokens stop working.
    void expireAccessTokens();
    void setAccessTokenLifetime(int seconds);
    void revokeRefreshTokens();

    // sync_page refuses this page with `status` until the script is cleared.
    void failSyncPage(const QString &pageID, int status = 500);
    // The next sync_page of this page stores and answers `values` laid over
    // what was sent ({"title": "…"}), as if the server merged another edit.
    void rewriteNextSyncPage(const QString &pageID, const QJsonObject &values);
    void clearSyncPageScript();

    // At most this many rows per read (a server-side row cap).
    void setMaxRows(std::optional<int> maxRows);
    // Request size and idle time-out of every connection; takes effect at start().
    void setConnectionLimits(GuardedServer::Limits limits) { m_connectionLimits = limits; }
    // false: sign-up answers without a session and mails a confirmation link.
    void setAutoConfirm(bool autoConfirm);
    // Fewer rounds make tests that create many accounts quick.
    void setPasswordIterations(int iterations);
    void enableProvider(const QString &provider, const QString &email = {});
    QString issueIdToken(const QString &provider, const QString &email, const QString &nonce);

    // Fixtures: a confirmed account (its id in lower case), or nothing when taken.
    std::optional<QString> createUser(const QString &email, const QString &password);
    // Every row of a table, ignoring ownership, for assertions.
    QJsonArray allRows(const QString &table) const;
    // Runs one SQL statement on the database, past every check: rows that no
    // request can store any more, as an older backend may have left them.
    void writeStraight(const QString &sql, const QVariantList &binds = {});

Q_SIGNALS:
    void requestArrived();
    void requestHeld();

private:
    struct Held;
    class Services;

    // Who the request's credentials name; nullopt when the store could not be read.
    std::optional<Caller> callerOf(const HttpRequest &request);
    void dispatch(HttpRequest request, PendingReply reply);
    // `caller` is who the request's credentials named when it arrived; a
    // request answered later (a held one) is identified again.
    void answer(const HttpRequest &request, PendingReply &reply, qsizetype logIndex,
                const std::optional<Caller> &caller = std::nullopt);
    HttpResponse respond(const HttpRequest &request, const Caller &caller);
    // Commits the page writes waiting and sends their answers. Every other
    // request, a release and the fixtures that write call this first, so
    // each sees the writes that arrived before it.
    void commitWaitingWrites();

    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_dataDir;
    QString m_anonKey;
    quint16 m_port = 0;
    FaultScript m_faults;
    RequestLog m_log;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<WriteBatch> m_writes;
    std::unique_ptr<HttpFrontend> m_frontend;
    GuardedServer::Limits m_connectionLimits;
    QList<RequestPattern> m_holds;
    QStringList m_holdTexts;
    std::vector<std::unique_ptr<Held>> m_held;
    std::vector<std::unique_ptr<PendingReply>> m_hung;
};

} // namespace tavorn::devbackend
