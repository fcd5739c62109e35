#pragma once

#include "backend/Configuration.h"
#include "backend/KeychainStore.h"
#include "backend/Session.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/SharedTask.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class HttpClient;

// A sign-in whose answer came after another sign-in began or ended, or after
// a sign-out: it signed nobody in, and there is nothing to tell anyone.
class SignInAbandoned : public Error
{
public:
    SignInAbandoned() : Error(QString()) { }
};

struct SupabaseClientOptions
{
    // A request that makes no progress for this long fails as offline.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(15);
};

// The one client of the Tavorn backend: the session (kept fresh, stored in
// the keychain item "session"), the sign-in calls, rows and remote
// procedures under rest/v1, and uploads to storage. It lives on the main
// thread; every request passes through one routine that sets the headers,
// refreshes the token at most once at a time for all waiting requests, and
// retries once after a 401.
//
// Failures: SupabaseError for the backend's refusals, NetworkError for a
// missing answer (isOffline() tells), Json::DecodeError for an answer that
// does not read.
class SupabaseClient final : public QObject
{
    Q_OBJECT
public:
    // Filters, order, limit and select of a row request, by query name.
    using Query = QMap<QString, QString>;

    using Options = SupabaseClientOptions;

    // Nothing when the configuration has no usable backend address or public
    // key; the application then reports SupabaseError::notConfigured().
    static std::unique_ptr<SupabaseClient> create(const Configuration &configuration,
                                                  Keychain &keychain = KeychainStore::system(),
                                                  Clock &clock = Clock::system(), Options options = {});

    // The backend address of a configuration: non-empty text, a valid URL
    // with a host, https (or http on this machine only).
    static std::optional<QUrl> backendAddress(const Configuration &configuration);

    ~SupabaseClient() override;

    const QUrl &baseURL() const { return m_baseURL; }
    const std::optional<Session> &session() const { return m_session; }

    // Rows. Parameters are taken by value: they live in the coroutine.
    QCoro::Task<QJsonArray> select(QString table, Query query = {}, CancellationToken cancel = {});
    QCoro::Task<QJsonObject> insert(QString table, QJsonObject values, QString select = u"*"_s,
                                    CancellationToken cancel = {});
    QCoro::Task<void> update(QString table, QUuid id, QJsonObject values, CancellationToken cancel = {});
    QCoro::Task<void> remove(QString table, Query where, CancellationToken cancel = {});
    // The procedure's answer as it came (object, array or a single value).
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params, CancellationToken cancel = {});

    // Storage: stores the bytes (PNG, JPEG, GIF or WebP, told by the bytes
    // and matching the content type and the file's extension) at
    // bucket/path and returns the object's public address.
    QCoro::Task<QUrl> upload(QString bucket, QString path, QByteArray data, QString contentType,
                             CancellationToken cancel = {});
    QUrl publicURL(const QString &bucket, const QString &path) const;

    // Sign-in. The newest attempt wins: an attempt whose answer comes after
    // another attempt began, or after the session changed (signed in, out),
    // stores nothing and throws SignInAbandoned.
    QCoro::Task<void> sendMagicLink(QString email);
    QCoro::Task<void> verifyEmailCode(QString email, QString code);
    QCoro::Task<void> completeSignIn(QUrl callback);
    QCoro::Task<void> signInWithApple(QString idToken, QString nonce);
    QCoro::Task<void> signIn(QString email, QString password);
    // Whether the backend signed the new account in at once.
    QCoro::Task<bool> signUp(QString email, QString password);
    QUrl oauthURL(const QString &provider);
    // Never fails: any trouble gives the empty set.
    QCoro::Task<QSet<QString>> enabledProviders();
    // Never fails: ends signed out on this machine even when offline.
    QCoro::Task<void> signOut();

    // Where the backend sends a finished browser or magic-link sign-in:
    // tavorn://auth-callback in a test build, else the web site's /entrar
    // page (or the callback itself when no site is configured).
    static QString redirectURL();
    static QString redirectURL(bool testBuild, const Configuration &configuration);

    // PKCE: 32 secure random bytes as base64url without padding (43
    // characters), and the base64url SHA-256 of its UTF-8 bytes.
    static QString randomVerifier();
    static QString codeChallenge(const QString &verifier);

    // `<base>/rest/v1/<table>` with the query's items sorted by name.
    static QUrl restURL(const QUrl &base, const QString &table, const Query &query);

Q_SIGNALS:
    void sessionChanged();
    // The backend refused to refresh the session, which is forgotten: the
    // user has to sign in again. Not emitted by signOut().
    void sessionRejected();

private:
    using Headers = QMap<QByteArray, QByteArray>;

    SupabaseClient(QUrl baseURL, QString anonKey, Keychain &keychain, Clock &clock, Options options);

    QCoro::Task<QByteArray> send(QUrl url, QByteArray method, std::optional<QByteArray> body, QByteArray contentType,
                                 bool authorized, Headers headers, bool retried, CancellationToken cancel);
    QCoro::Task<QByteArray> sendJson(QUrl url, QByteArray method, std::optional<QJsonObject> body, bool authorized,
                                     Headers headers = {}, CancellationToken cancel = {});
    QCoro::Task<QString> validAccessToken();
    QCoro::Task<Session> refresh(Session session);
    void store(const QByteArray &tokenResponse);
    void forgetSession();
    // A sign-in attempt begins; its answer goes through storeSignIn.
    quint64 beginSignIn() { return ++m_sessionEpoch; }
    // Stores the answer of `attempt` unless it was abandoned meanwhile;
    // `usedVerifier`: the stored PKCE verifier is spent with it.
    void storeSignIn(quint64 attempt, const QByteArray &tokenResponse, bool usedVerifier);
    QUrl authURL(const QString &endpoint, const QList<std::pair<QString, QString>> &query = {}) const;
    QString newStoredVerifier();

    QUrl m_baseURL;
    QString m_anonKey;
    std::optional<Session> m_session;
    SharedTask<Session> m_refreshTask;
    int m_refreshRefusals = 0; // 4xx refusals of a refresh in a row
    // Moves on with every change of the session and every sign-in attempt
    // begun: a sign-in or a refresh that answers after it moved applies
    // nothing.
    quint64 m_sessionEpoch = 0;
    // The code of the browser sign-in being exchanged: the same link opened
    // again meanwhile is ignored, not a newer attempt.
    std::optional<QString> m_exchangingCode;
    Keychain &m_keychain;
    Clock &m_clock;
    Options m_options;
    HttpClient *m_http; // child: deleted after QPointers to this are cleared
};

} // namespace tavorn
