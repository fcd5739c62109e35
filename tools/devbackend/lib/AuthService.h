#pragma once

#include "Database.h"
#include "HttpExchange.h"
#include "Outbox.h"
#include "ServerTime.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tavorn::devbackend {

// What a bearer token turned out to be.
struct Caller
{
    enum class Kind { None, Anon, User, Expired, Invalid };
    Kind kind = Kind::None;
    std::optional<QString> userID; // lower-case UUID, for Kind::User only
};

// auth/v1: accounts with hashed passwords, sessions with random access and
// refresh tokens that expire, the e-mailed code and magic link, PKCE, and
// the token grants password, refresh_token, pkce and id_token.
class AuthService final
{
public:
    AuthService(Database &db, ServerClock &clock, Outbox &outbox);

    // Called once for every new account (the backend gives it a workspace).
    void setUserCreatedHandler(std::function<void(const QString &userID)> handler)
    {
        m_userCreated = std::move(handler);
    }
    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }
    void setAnonKey(const QString &anonKey) { m_anonKey = anonKey; }

    HttpResponse handle(const HttpRequest &request, const QString &route, const Caller &caller);
    Caller identify(const QByteArray &authorizationHeader) const;
    // As identify(), remembering each token's session until forgetSessions(),
    // for a run of requests that change no session: one lookup per token.
    // The expiry is still checked on every call.
    Caller identifyRemembered(const QByteArray &authorizationHeader);
    void forgetSessions() { m_remembered.clear(); }

    // Settings and scripted behaviour for tests.
    int accessTokenLifetime() const { return m_accessLifetime; }
    void setAccessTokenLifetime(int seconds) { m_accessLifetime = seconds; }
    void setAutoConfirm(bool autoConfirm) { m_autoConfirm = autoConfirm; }
    void setPasswordIterations(int iterations) { m_passwordIterations = iterations; }
    // The browser sign-in with `provider` signs in as `email`; the id_token
    // grant accepts tokens made by issueIdToken() for it.
    void enableProvider(const QString &provider, const QString &email = {});
    // An identity token for the id_token grant, bound to SHA-256(nonce).
    QString issueIdToken(const QString &provider, const QString &email, const QString &nonce);
    void expireAccessTokens();
    void revokeRefreshTokens();
    // Redirects that may receive codes and tokens besides tavorn:// and loopback.
    void allowRedirect(const QString &url) { m_allowedRedirects.insert(url); }

    // For tests: creates a confirmed account, or nothing when the e-mail is taken.
    std::optional<QString> createUser(const QString &email, const QString &password);

private:
    static constexpr int mailsPerHour = 30;
    bool mayMail(const QString &email);
    static HttpResponse mailRateLimited();
    HttpResponse signup(const HttpRequest &request);
    HttpResponse token(const HttpRequest &request);
    HttpResponse otp(const HttpRequest &request);
    HttpResponse verifyCode(const HttpRequest &request);
    HttpResponse followLink(const HttpRequest &request);
    HttpResponse authorize(const HttpRequest &request);
    HttpResponse settings() const;
    HttpResponse logout(const Caller &caller, const QByteArray &authorization);
    HttpResponse user(const Caller &caller);

    HttpResponse passwordGrant(const QJsonObject &body);
    HttpResponse refreshGrant(const QJsonObject &body);
    HttpResponse pkceGrant(const QJsonObject &body);
    HttpResponse idTokenGrant(const QJsonObject &body);

    struct User
    {
        QString id;
        QString email;
        QString passwordHash;
        bool confirmed = false;
        QString createdAt;
    };
    std::optional<User> findUser(const QString &email) const;
    std::optional<User> userByID(const QString &id) const;
    User insertUser(const QString &email, const QString &passwordHash, bool confirmed);
    User findOrCreateUser(const QString &email);
    void confirm(const QString &userID);
    QJsonObject userJson(const User &user) const;

    // A new session; its token answer.
    QJsonObject openSession(const User &user);
    QJsonObject issueTokens(const User &user, const QString &sessionID);

    // One-time secrets (codes, links, flow codes, id tokens), stored hashed.
    struct OneTime
    {
        QString userID;
        QString challenge;
        QString challengeMethod;
        QString redirectTo;
    };
    void storeOneTime(const QString &secret, const QString &purpose, const OneTime &data, qint64 lifetimeSeconds);
    std::optional<OneTime> consumeOneTime(const QString &secret, const QString &purpose);
    void dropPendingCodes(const QString &userID);

    struct Session
    {
        QString userID;
        qint64 expiresAtMs = 0;
    };
    std::optional<Session> sessionOf(const QByteArray &accessToken) const;
    Caller callerOf(const std::optional<Session> &session) const;
    static constexpr qsizetype maxRemembered = 1000;

    QString safeRedirect(const QString &requested) const;
    qint64 nowMillis() const { return m_clock.now().toMSecsSinceEpoch(); }

    Database &m_db;
    ServerClock &m_clock;
    Outbox &m_outbox;
    QString m_baseUrl;
    QString m_anonKey;
    std::function<void(const QString &)> m_userCreated;
    int m_accessLifetime = 3600;
    bool m_autoConfirm = true;
    int m_passwordIterations = 120000;
    QHash<QString, QString> m_providers; // name -> e-mail the fake provider signs in
    QSet<QString> m_allowedRedirects;
    QHash<QString, QList<QDateTime>> m_mailTimes; // e-mail -> when its last mails went out
    QHash<QByteArray, Session> m_remembered; // Authorization header -> its session
};

} // namespace tavorn::devbackend
