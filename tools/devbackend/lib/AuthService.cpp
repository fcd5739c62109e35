/*
 * Answers the auth routes from tables it creates itself: accounts, sessions, their tokens and
 * one-time secrets. Each way of signing in ends in openSession(), which stores a session and has
 * issueTokens() add an access and a refresh token to it. Mail links, mailed codes, PKCE flows and
 * ID tokens share one table, written by storeOneTime() and spent by consumeOneTime(), with the
 * purpose keeping them apart. Tokens and one-time secrets are stored as hashes, so the plain text
 * exists only in the answer, redirect or mail that hands it out. Later requests are tied to a user
 * through identify(), whose Caller is passed to handle().
 */
#include "AuthService.h"

#include "ApiFailure.h"
#include "Credentials.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

// Thirty days, 2,592,000 seconds. Being 64 bits wide matters: in milliseconds this is
// 2,592,000,000, more than a 32-bit int can hold.
constexpr qint64 refreshLifetimeSeconds = 30 * 24 * 3600;
// One hour for a mailed code or sign-in link; the confirmation link of a signup multiplies it by
// 24.
constexpr qint64 codeLifetimeSeconds = 3600;
// Five minutes to trade a flow code or an ID token for a session.
constexpr qint64 flowLifetimeSeconds = 300;
constexpr int maxCodeAttempts = 5;

// The purpose is part of the hashed key of each one-time secret. dropPendingCodes() repeats the
// first three as literals in its SQL, so a changed value must be changed there too.
const QString purposeCode = u"email_code"_s;
const QString purposeLink = u"magic_link"_s;
const QString purposeConfirm = u"confirm"_s;
const QString purposeFlow = u"flow"_s;
const QString purposeIdToken = u"id_token"_s;

// Throws the 400 answer instead of returning it, so the routes can go on as if the body were a
// JSON object. An empty body or a JSON array is refused the same way.
QJsonObject bodyObject(const HttpRequest &request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        throw ApiFailure(authError(400, u"bad_json"_s, u"Could not parse request body as JSON"_s));
    return document.object();
}

// A missing key and a value of another type both give an empty string, so callers need to test for
// emptiness alone.
QString text(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    return value.isString() ? value.toString() : QString();
}

// A check of shape: one @, no spaces and a dot somewhere after the @. "ana@ejemplo" fails for want
// of the dot.
bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_s);
    return email.size() <= 255 && pattern.match(email).hasMatch();
}

QString normalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

// 43 to 128 characters of the unreserved set.
bool validVerifier(const QString &verifier)
{
    static const QRegularExpression pattern(uR"(^[A-Za-z0-9\-._~]{43,128}$)"_s);
    return pattern.match(verifier).hasMatch();
}

// Accepts any letter case and returns lower case, so "S256" is stored as "s256". pkceGrant()
// compares the stored text with "plain" and relies on this.
std::optional<QString> challengeMethod(const QString &method)
{
    const QString lower = method.toLower();
    if (lower == QLatin1String("s256") || lower == QLatin1String("plain"))
        return lower;
    return std::nullopt;
}

// The key is the hash of "purpose:secret". The same secret under another purpose gives another
// key, so a secret mailed for a link cannot be found as a flow code.
QString secretKey(const QString &purpose, const QString &secret)
{
    return Credentials::sha256Hex((purpose + QLatin1Char(':') + secret).toUtf8());
}

QString appendToUrl(const QString &url, const QString &items, bool fragment)
{
    QString result = url;
    if (fragment) {
        result += QLatin1Char('#') + items;
    } else {
        const qsizetype hash = result.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            result.truncate(hash);
        result += (result.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + items;
    }
    return result;
}

// Needed where a value is placed inside a query: an unescaped & or # in a redirect address would
// end it early. The result is plain ASCII, so reading it as Latin-1 loses nothing.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

AuthService::AuthService(Database &db, ServerClock &clock, Outbox &outbox) : m_db(db), m_clock(clock), m_outbox(outbox)
{
    // Runs at each start and leaves existing tables alone. Tables come after the ones they refer
    // to. The cascades carry meaning: removing a session is how logout() ends its tokens, and
    // removing a user takes sessions and one-time secrets along. Times in columns ending in _ms
    // are milliseconds.
    m_db.exec(
        u"CREATE TABLE IF NOT EXISTS auth_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
        "  password_hash TEXT, confirmed INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, code_failures INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS auth_sessions (id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,"
        "  created_at TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS auth_refresh_tokens (token_hash TEXT PRIMARY KEY,"
        "  session_id TEXT NOT NULL REFERENCES auth_sessions(id) ON DELETE CASCADE, revoked INTEGER NOT NULL DEFAULT 0,"
        "  expires_at_ms INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS auth_access_tokens (token_hash TEXT PRIMARY KEY,"
        "  session_id TEXT NOT NULL REFERENCES auth_sessions(id) ON DELETE CASCADE, user_id TEXT NOT NULL,"
        "  expires_at_ms INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS auth_one_time (secret_hash TEXT PRIMARY KEY, purpose TEXT NOT NULL,"
        "  user_id TEXT NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE, challenge TEXT, challenge_method TEXT,"
        "  redirect_to TEXT, expires_at_ms INTEGER NOT NULL);"_s);
}

// Sorts a request by its Authorization header. No header gives the default Caller, whereas a
// header of another scheme is Invalid, so a broken sign-in is not mistaken for none.
Caller AuthService::identify(const QByteArray &authorization) const
{
    if (authorization.isEmpty())
        return {};
    if (!authorization.startsWith("Bearer "))
        return {Caller::Kind::Invalid, std::nullopt};
    const QByteArray token = authorization.mid(7).trimmed();
    // The anonymous key is tried before the token table. While it is unset it matches nothing, so
    // an empty token cannot pass for it.
    if (!m_anonKey.isEmpty() && Credentials::sameSecret(token, m_anonKey.toUtf8()))
        return {Caller::Kind::Anon, std::nullopt};
    return callerOf(sessionOf(token));
}

Caller AuthService::identifyRemembered(const QByteArray &authorization)
{
    // The map is keyed by the whole header and holds the session, not the Caller, so callerOf()
    // compares the expiry with the clock on each request.
    if (const auto known = m_remembered.constFind(authorization); known != m_remembered.constEnd())
        return callerOf(*known);
    const QByteArray token = authorization.startsWith("Bearer ") ? authorization.mid(7).trimmed() : QByteArray();
    // Headers that name no user session are left to identify(), so the rules for them stand in one
    // place and they take no room in the map.
    if (token.isEmpty() || (!m_anonKey.isEmpty() && Credentials::sameSecret(token, m_anonKey.toUtf8())))
        return identify(authorization);
    const std::optional<Session> session = sessionOf(token);
    if (session) {
        // When full, the map is emptied as a whole; the sessions still in use come back with their
        // next request.
        if (m_remembered.size() >= maxRemembered)
            m_remembered.clear();
        m_remembered.insert(authorization, *session);
    }
    return callerOf(session);
}

// Finds the token by its hash and returns the expiry unjudged, so that callerOf() can tell an
// expired token from an unknown one.
std::optional<AuthService::Session> AuthService::sessionOf(const QByteArray &accessToken) const
{
    Statement find = m_db.prepare(u"SELECT user_id, expires_at_ms FROM auth_access_tokens WHERE token_hash = ?"_s);
    find.bind(1, Credentials::sha256Hex(accessToken));
    if (!find.next())
        return std::nullopt;
    return Session{find.value(0).toString(), find.value(1).toLongLong()};
}

Caller AuthService::callerOf(const std::optional<Session> &session) const
{
    if (!session)
        return {Caller::Kind::Invalid, std::nullopt};
    // The moment of expiry itself already counts as expired.
    if (session->expiresAtMs <= nowMillis())
        return {Caller::Kind::Expired, std::nullopt};
    return {Caller::Kind::User, session->userID};
}

// Picks the route by name and method together: "verify" checks a typed code on POST and follows a
// mailed link on GET. A known name with another method ends in the same 404 as an unknown one.
HttpResponse AuthService::handle(const HttpRequest &request, const QString &route, const Caller &caller)
{
    const bool post = request.method == QLatin1String("POST");
    const bool get = request.method == QLatin1String("GET");
    if (route == QLatin1String("signup") && post)
        return signup(request);
    if (route == QLatin1String("token") && post)
        return token(request);
    if (route == QLatin1String("otp") && post)
        return otp(request);
    if (route == QLatin1String("verify") && post)
        return verifyCode(request);
    if (route == QLatin1String("verify") && get)
        return followLink(request);
    if (route == QLatin1String("authorize") && get)
        return authorize(request);
    if (route == QLatin1String("settings") && get)
        return settings();
    if (route == QLatin1String("logout") && post)
        return logout(caller, request.header("authorization"));
    if (route == QLatin1String("user") && get)
        return user(caller);
    return authError(404, u"not_found"_s, u"Not found"_s);
}

// Accounts

std::optional<AuthService::User> AuthService::findUser(const QString &email) const
{
    Statement find
        = m_db.prepare(u"SELECT id, email, password_hash, confirmed, created_at FROM auth_users WHERE email = ?"_s);
    find.bind(1, normalizedEmail(email));
    if (!find.next())
        return std::nullopt;
    // The column order must match the SELECT above. An account without a password has NULL there,
    // which arrives as an empty hash; passwordGrant() reads that as having no password.
    return User{find.value(0).toString(), find.value(1).toString(), find.value(2).toString(),
                find.value(3).toLongLong() != 0, find.value(4).toString()};
}

// Fetches the email and goes on through findUser(), so a User is put together from its columns in
// one place.
std::optional<AuthService::User> AuthService::userByID(const QString &id) const
{
    Statement find = m_db.prepare(u"SELECT email FROM auth_users WHERE id = ?"_s);
    find.bind(1, id);
    if (!find.next())
        return std::nullopt;
    return findUser(find.value(0).toString());
}

// Does not look for an existing account: callers do that first, and the UNIQUE email column
// forbids a second row.
AuthService::User AuthService::insertUser(const QString &email, const QString &passwordHash, bool confirmed)
{
    User user{QUuid::createUuid().toString(QUuid::WithoutBraces), normalizedEmail(email), passwordHash, confirmed,
              m_clock.timestamp()};
    Statement insert = m_db.prepare(
        u"INSERT INTO auth_users (id, email, password_hash, confirmed, created_at) VALUES (?, ?, ?, ?, ?)"_s);
    // An empty hash is stored as NULL, the mark of an account that signs in by mail or provider.
    insert.bindAll(
        {user.id, user.email, passwordHash.isEmpty() ? QVariant() : QVariant(passwordHash), confirmed, user.createdAt});
    insert.run();
    // Called once the row is stored, so the callback can already refer to the new user.
    if (m_userCreated)
        m_userCreated(user.id);
    return user;
}

// For provider sign-ins. A new account has no password and counts as confirmed at once, because no
// mail is sent on this path.
AuthService::User AuthService::findOrCreateUser(const QString &email)
{
    if (auto existing = findUser(email))
        return *existing;
    return insertUser(email, {}, true);
}

// Returns the new ID, or nothing when the email is taken, in which case the existing account and
// its password stay as they are.
std::optional<QString> AuthService::createUser(const QString &email, const QString &password)
{
    if (findUser(email))
        return std::nullopt;
    return insertUser(email, Credentials::hashPassword(password, m_passwordIterations), true).id;
}

void AuthService::confirm(const QString &userID)
{
    Statement update = m_db.prepare(u"UPDATE auth_users SET confirmed = 1 WHERE id = ?"_s);
    update.bind(1, userID);
    update.run();
}

// The table keeps a flag and no time of confirmation, so a confirmed user shows the creation time
// there and an unconfirmed one shows null.
QJsonObject AuthService::userJson(const User &user) const
{
    return QJsonObject{{"id", user.id},
                       {"aud", "authenticated"},
                       {"role", "authenticated"},
                       {"email", user.email},
                       {"email_confirmed_at", user.confirmed ? QJsonValue(user.createdAt) : QJsonValue::Null},
                       {"created_at", user.createdAt},
                       {"app_metadata", QJsonObject{{"provider", "email"}}},
                       {"user_metadata", QJsonObject()}};
}

// Sessions

QJsonObject AuthService::openSession(const User &user)
{
    // The session row is written before the tokens, which refer to it.
    const QString sessionID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Statement insert = m_db.prepare(u"INSERT INTO auth_sessions (id, user_id, created_at) VALUES (?, ?, ?)"_s);
    insert.bindAll({sessionID, user.id, m_clock.timestamp()});
    insert.run();
    return issueTokens(user, sessionID);
}

// Adds a new pair to a session and removes nothing, so after a refresh an earlier access token
// lasts until its own expiry.
QJsonObject AuthService::issueTokens(const User &user, const QString &sessionID)
{
    const QString access = Credentials::randomToken();
    const QString refresh = Credentials::randomToken();
    const qint64 now = nowMillis();
    Statement storeAccess = m_db.prepare(
        u"INSERT INTO auth_access_tokens (token_hash, session_id, user_id, expires_at_ms) VALUES (?, ?, ?, ?)"_s);
    // The cast comes before the multiplication: as a 32-bit int a lifetime above 2,147,483 seconds
    // would overflow once turned into milliseconds.
    storeAccess.bindAll(
        {Credentials::sha256Hex(access.toUtf8()), sessionID, user.id, now + qint64(m_accessLifetime) * 1000});
    storeAccess.run();
    Statement storeRefresh
        = m_db.prepare(u"INSERT INTO auth_refresh_tokens (token_hash, session_id, expires_at_ms) VALUES (?, ?, ?)"_s);
    storeRefresh.bindAll({Credentials::sha256Hex(refresh.toUtf8()), sessionID, now + refreshLifetimeSeconds * 1000});
    storeRefresh.run();
    // The table has milliseconds, the answer seconds. With now at 1,700,000,000,500 and a lifetime
    // of 3600, the row gets 1,700,003,600,500 and expires_at is 1,700,003,600.
    return QJsonObject{{"access_token", access},         {"token_type", "bearer"},
                       {"expires_in", m_accessLifetime}, {"expires_at", (now / 1000) + m_accessLifetime},
                       {"refresh_token", refresh},       {"user", userJson(user)}};
}

// Affects the tokens of all users. The rows stay with a time in the past, so a lookup reports the
// tokens as expired and not as invalid.
void AuthService::expireAccessTokens()
{
    m_db.exec(u"UPDATE auth_access_tokens SET expires_at_ms = 0"_s);
}

// Affects all users. A later refresh is answered as already used, unless the token has also run
// out, which refreshGrant() checks first.
void AuthService::revokeRefreshTokens()
{
    m_db.exec(u"UPDATE auth_refresh_tokens SET revoked = 1"_s);
}

// One-time secrets

void AuthService::storeOneTime(const QString &secret, const QString &purpose, const OneTime &data,
                               qint64 lifetimeSeconds)
{
    // Empty optional fields become NULL and read back as empty strings, which is how followLink()
    // sees that a link carries no challenge.
    Statement insert = m_db.prepare(
        u"INSERT INTO auth_one_time (secret_hash, purpose, user_id, challenge, challenge_method, redirect_to, expires_at_ms)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    insert.bindAll({secretKey(purpose, secret), purpose, data.userID,
                    data.challenge.isEmpty() ? QVariant() : QVariant(data.challenge),
                    data.challengeMethod.isEmpty() ? QVariant() : QVariant(data.challengeMethod),
                    data.redirectTo.isEmpty() ? QVariant() : QVariant(data.redirectTo),
                    nowMillis() + lifetimeSeconds * 1000});
    insert.run();
}

// A secret works once. Nothing is returned for an unknown, differently purposed or expired one,
// and callers cannot tell which it was.
std::optional<AuthService::OneTime> AuthService::consumeOneTime(const QString &secret, const QString &purpose)
{
    const QString key = secretKey(purpose, secret);
    Statement find
        = m_db.prepare(u"SELECT user_id, challenge, challenge_method, redirect_to, expires_at_ms FROM auth_one_time"
                       " WHERE secret_hash = ? AND purpose = ?"_s);
    find.bindAll({key, purpose});
    if (!find.next())
        return std::nullopt;
    // The fields are copied out before the row is deleted.
    OneTime data{find.value(0).toString(), find.value(1).toString(), find.value(2).toString(),
                 find.value(3).toString()};
    const bool expired = find.value(4).toLongLong() <= nowMillis();
    // Deleted before the expiry is judged, so an expired secret is cleared away as well.
    Statement erase = m_db.prepare(u"DELETE FROM auth_one_time WHERE secret_hash = ?"_s);
    erase.bind(1, key);
    erase.run();
    if (expired)
        return std::nullopt;
    return data;
}

// Clears what was mailed to the user, so signing in by code also ends the link of the same mail
// and the other way round. Flow codes and ID tokens are left alone. The count of wrong tries
// starts again at 0.
void AuthService::dropPendingCodes(const QString &userID)
{
    Statement erase = m_db.prepare(
        u"DELETE FROM auth_one_time WHERE user_id = ? AND purpose IN ('email_code', 'magic_link', 'confirm')"_s);
    erase.bind(1, userID);
    erase.run();
    Statement reset = m_db.prepare(u"UPDATE auth_users SET code_failures = 0 WHERE id = ?"_s);
    reset.bind(1, userID);
    reset.run();
}

QString AuthService::safeRedirect(const QString &requested) const
{
    const QString fallback = u"tavorn://auth-callback"_s;
    if (requested.isEmpty())
        return fallback;
    if (m_allowedRedirects.contains(requested))
        return requested;
    const QUrl url(requested, QUrl::StrictMode);
    if (!url.isValid())
        return fallback;
    if (url.scheme() == QLatin1String("tavorn"))
        return requested;
    const QString host = url.host();
    // QUrl gives an IPv6 host without its brackets, hence "::1".
    const bool loopback
        = host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
    if ((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && loopback)
        return requested;
    return fallback;
}

// Anyone may ask for a sign-in mail: each address gets a bounded number an
// hour, so nobody can flood another's inbox.
bool AuthService::mayMail(const QString &email)
{
    const QDateTime now = m_clock.now();
    // Creates an empty list on first use. Callers pass the normalized address, so spellings with
    // other capitals share one count.
    QList<QDateTime> &sent = m_mailTimes[email];
    // The hour slides: a mail stops counting 3600 seconds after it was sent, not at the turn of
    // the hour.
    sent.removeIf([&](const QDateTime &at) { return at.secsTo(now) >= 3600; });
    if (sent.size() >= mailsPerHour)
        return false;
    // Recorded only when allowed, so refused requests do not prolong the wait.
    sent.append(now);
    return true;
}

HttpResponse AuthService::mailRateLimited()
{
    return authError(429, u"over_email_send_rate_limit"_s, u"Email rate limit exceeded"_s);
}

// Routes

HttpResponse AuthService::signup(const HttpRequest &request)
{
    const QJsonObject body = bodyObject(request);
    // Normalized before validation, so spaces around an otherwise good address are forgiven.
    const QString email = normalizedEmail(text(body, u"email"_s));
    const QString password = text(body, u"password"_s);
    if (!validEmail(email))
        return authError(400, u"validation_failed"_s, u"Unable to validate email address: invalid format"_s);
    if (password.size() < 8)
        return authError(422, u"weak_password"_s, u"Password should be at least 8 characters."_s);
    if (findUser(email))
        return authError(422, u"user_already_exists"_s, u"User already registered"_s);
    const User user = insertUser(email, Credentials::hashPassword(password, m_passwordIterations), m_autoConfirm);
    if (m_autoConfirm)
        return HttpResponse::json(200, openSession(user));

    if (!mayMail(user.email))
        return mailRateLimited();
    const QString secret = Credentials::randomToken();
    // Valid for 86,400 seconds, a day. No redirect is stored with it, so followLink() takes the
    // one written into the link below.
    storeOneTime(secret, purposeConfirm, OneTime{user.id, {}, {}, {}}, codeLifetimeSeconds * 24);
    // The type "signup" is what makes followLink() look under the confirmation purpose; with
    // another type this secret would not be found.
    const QString link = m_baseUrl + u"/auth/v1/verify?token="_s + encoded(secret) + u"&type=signup&redirect_to="_s
        + encoded(safeRedirect({}));
    m_outbox.send(Mail{m_clock.now(),
                       user.email,
                       u"Confirma tu cuenta de Tavorn"_s,
                       u"Hola:\n\nPara confirmar tu cuenta de Tavorn, abre este enlace:\n%1\n\n"
                       "Si no has creado tú la cuenta, ignora este correo.\n"_s.arg(link),
                       {},
                       link});
    return HttpResponse::json(200, userJson(user));
}

HttpResponse AuthService::token(const HttpRequest &request)
{
    // The grant type comes from the query and the credentials from the body. The body is parsed
    // first, so a malformed one is reported even when the grant type is unknown too.
    const QString grant = request.queryValue(u"grant_type"_s);
    const QJsonObject body = bodyObject(request);
    if (grant == QLatin1String("password"))
        return passwordGrant(body);
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(body);
    if (grant == QLatin1String("pkce"))
        return pkceGrant(body);
    if (grant == QLatin1String("id_token"))
        return idTokenGrant(body);
    return authError(400, u"unsupported_grant_type"_s, u"unsupported_grant_type"_s);
}

HttpResponse AuthService::passwordGrant(const QJsonObject &body)
{
    const auto user = findUser(text(body, u"email"_s));
    const QString password = text(body, u"password"_s);
    // A hash is checked even without an account, so both answers take as long.
    static const QString decoy = Credentials::hashPassword(u"decoy"_s, 120000);
    // The flag is needed again in the next line: an account without a password is compared with
    // the decoy, and without the flag the decoy's own password would open it.
    const bool hasPassword = user && !user->passwordHash.isEmpty();
    const bool matches = Credentials::verifyPassword(password, hasPassword ? user->passwordHash : decoy) && hasPassword;
    if (!matches)
        return authError(400, u"invalid_credentials"_s, u"Invalid login credentials"_s);
    // Asked after the password has matched, so the unconfirmed state is told only to someone who
    // knows it.
    if (!user->confirmed)
        return authError(400, u"email_not_confirmed"_s, u"Email not confirmed"_s);
    return HttpResponse::json(200, openSession(*user));
}

HttpResponse AuthService::refreshGrant(const QJsonObject &body)
{
    const QString refresh = text(body, u"refresh_token"_s);
    // The join leaves out tokens whose session no longer exists, so they are answered as not
    // found.
    Statement find
        = m_db.prepare(u"SELECT r.session_id, r.revoked, r.expires_at_ms, s.user_id FROM auth_refresh_tokens r"
                       " JOIN auth_sessions s ON s.id = r.session_id WHERE r.token_hash = ?"_s);
    find.bind(1, Credentials::sha256Hex(refresh.toUtf8()));
    // Expiry is checked before revocation, so a token that is both is reported as not found.
    if (!find.next() || find.value(2).toLongLong() <= nowMillis()) {
        return authError(400, u"refresh_token_not_found"_s, u"Invalid Refresh Token: Refresh Token Not Found"_s);
    }
    if (find.value(1).toLongLong() != 0) {
        return authError(400, u"refresh_token_already_used"_s, u"Invalid Refresh Token: Already Used"_s);
    }
    const QString sessionID = find.value(0).toString();
    // The user is looked up before the token is spent, so a failure here leaves the token as it
    // was.
    const auto user = userByID(find.value(3).toString());
    if (!user)
        return authError(400, u"user_not_found"_s, u"User not found"_s);
    // Each refresh token serves once: it is revoked, and a new pair joins the same session. The
    // row is kept so that a second use can be answered as already used.
    Statement revoke = m_db.prepare(u"UPDATE auth_refresh_tokens SET revoked = 1 WHERE token_hash = ?"_s);
    revoke.bind(1, Credentials::sha256Hex(refresh.toUtf8()));
    revoke.run();
    return HttpResponse::json(200, issueTokens(*user, sessionID));
}

// Second half of the PKCE flow: trades the code from the redirect for a session, if the verifier
// fits the challenge stored with the code.
HttpResponse AuthService::pkceGrant(const QJsonObject &body)
{
    const QString code = text(body, u"auth_code"_s);
    const QString verifier = text(body, u"code_verifier"_s);
    if (code.isEmpty() || verifier.isEmpty())
        return authError(400, u"validation_failed"_s,
                         u"invalid request: both auth code and code verifier should be non-empty"_s);
    // Both checks of form come before the code is consumed, so a malformed request does not use it
    // up.
    if (!validVerifier(verifier))
        return authError(400, u"validation_failed"_s,
                         u"code verifier should be at least 43 characters and at most 128"_s);
    // From here the code is spent, even when the verifier turns out wrong; the client then has to
    // start the flow again.
    const auto flow = consumeOneTime(code, purposeFlow);
    if (!flow)
        return authError(404, u"flow_state_not_found"_s, u"invalid flow state, no valid flow state found"_s);
    // With "plain" the challenge is the verifier itself, otherwise it is derived from it.
    const QString expected
        = flow->challengeMethod == QLatin1String("plain") ? verifier : Credentials::pkceChallenge(verifier);
    if (!Credentials::sameSecret(expected.toUtf8(), flow->challenge.toUtf8()))
        return authError(400, u"bad_code_verifier"_s,
                         u"code challenge does not match previously saved code verifier"_s);
    const auto user = userByID(flow->userID);
    if (!user)
        return authError(400, u"user_not_found"_s, u"User not found"_s);
    return HttpResponse::json(200, openSession(*user));
}

HttpResponse AuthService::idTokenGrant(const QJsonObject &body)
{
    const QString provider = text(body, u"provider"_s);
    // The name is echoed in the error, cut to 40 characters.
    if (!m_providers.contains(provider))
        return authError(400, u"provider_disabled"_s, u"Provider (issuer %1) is not enabled"_s.arg(provider.left(40)));
    const QString nonce = text(body, u"nonce"_s);
    // The provider is part of the purpose, so a token issued for one provider is not found under
    // another.
    const auto grant = consumeOneTime(text(body, u"id_token"_s), purposeIdToken + provider);
    // For ID tokens the challenge field holds the hash of the nonce given to issueIdToken(); the
    // client sends the nonce itself, which is hashed here for comparison.
    if (!grant || !Credentials::sameSecret(grant->challenge.toUtf8(), Credentials::sha256Hex(nonce.toUtf8()).toUtf8()))
        return authError(400, u"bad_jwt"_s, u"Bad ID token"_s);
    const auto user = userByID(grant->userID);
    if (!user)
        return authError(400, u"user_not_found"_s, u"User not found"_s);
    return HttpResponse::json(200, openSession(*user));
}

// Mails a six-digit code and a link that both sign the user in, creating the account if need be.
HttpResponse AuthService::otp(const HttpRequest &request)
{
    const QJsonObject body = bodyObject(request);
    const QString email = normalizedEmail(text(body, u"email"_s));
    if (!validEmail(email))
        return authError(400, u"validation_failed"_s, u"Unable to validate email address: invalid format"_s);
    const QString challenge = text(body, u"code_challenge"_s);
    const QString methodText = text(body, u"code_challenge_method"_s);
    std::optional<QString> method;
    // PKCE is optional here, but half of it is refused: either field alone, or an unknown method,
    // is an error.
    if (!challenge.isEmpty() || !methodText.isEmpty()) {
        method = challengeMethod(methodText);
        if (challenge.isEmpty() || !method)
            return authError(400, u"validation_failed"_s,
                             u"PKCE flow requires code_challenge_method and code_challenge"_s);
    }
    // Counted before the account is looked up, so addresses without an account use up their
    // allowance too.
    if (!mayMail(email))
        return mailRateLimited();
    auto user = findUser(email);
    if (!user) {
        // Creating is the default when the field is absent or is not a boolean.
        if (!body.value(u"create_user"_s).toBool(true))
            return authError(422, u"otp_disabled"_s, u"Signups not allowed for otp"_s);
        // The new account stays unconfirmed until the code or the link comes back.
        user = insertUser(email, {}, false);
    }
    const QString redirect = safeRedirect(request.queryValue(u"redirect_to"_s));
    const QString code = Credentials::randomDigits(6);
    const QString linkSecret = Credentials::randomToken();
    // The user's ID is joined to the code because six digits can repeat: two users holding the
    // same code would otherwise share one key. verifyCode() must build the same text.
    storeOneTime(code + QLatin1Char(':') + user->id, purposeCode, OneTime{user->id, {}, {}, {}}, codeLifetimeSeconds);
    // The challenge goes with the link alone. A link may open in another program, which then
    // receives a flow code, while a typed code is answered with a session directly.
    storeOneTime(linkSecret, purposeLink, OneTime{user->id, challenge, method.value_or(QString()), redirect},
                 codeLifetimeSeconds);
    const QString link = m_baseUrl + u"/auth/v1/verify?token="_s + encoded(linkSecret)
        + u"&type=magiclink&redirect_to="_s + encoded(redirect);
    m_outbox.send(Mail{
        m_clock.now(), user->email, u"Tu enlace para entrar en Tavorn"_s,
        u"Hola:\n\nPara entrar en Tavorn, abre este enlace:\n%1\n\n"
        "O escribe este código en la app: %2\n\n"
        "El enlace y el código caducan en una hora. Si no lo has pedido tú, ignora este correo.\n"_s.arg(link, code),
        code, link});
    return HttpResponse::json(200, QJsonObject());
}

// Checks a typed code. The three accepted types are treated alike, since codes are stored under
// one purpose.
HttpResponse AuthService::verifyCode(const HttpRequest &request)
{
    const QJsonObject body = bodyObject(request);
    const QString type = text(body, u"type"_s);
    if (type != QLatin1String("email") && type != QLatin1String("magiclink") && type != QLatin1String("signup"))
        return authError(400, u"validation_failed"_s, u"Verify requires a verification type"_s);
    const auto user = findUser(text(body, u"email"_s));
    const QString code = text(body, u"token"_s).trimmed();
    // One answer for an unknown address, a wrong code and an expired one, so the reply does not
    // tell them apart.
    const HttpResponse refused = authError(403, u"otp_expired"_s, u"Token has expired or is invalid"_s);
    if (!user)
        return refused;
    const auto grant = consumeOneTime(code + QLatin1Char(':') + user->id, purposeCode);
    if (!grant) {
        // Six digits are few: after a handful of wrong tries the codes go.
        Statement count = m_db.prepare(
            u"UPDATE auth_users SET code_failures = code_failures + 1 WHERE id = ? RETURNING code_failures"_s);
        count.bind(1, user->id);
        // The first four wrong tries are merely counted; the fifth removes the user's codes and
        // links, and dropPendingCodes() sets the count back to 0.
        if (count.next() && count.value(0).toLongLong() >= maxCodeAttempts) {
            count.run();
            dropPendingCodes(user->id);
        } else {
            count.run();
        }
        return refused;
    }
    // A correct code also ends the user's other codes and links.
    dropPendingCodes(user->id);
    confirm(user->id);
    // Read again because confirm() has just changed the row: the earlier copy could still say
    // unconfirmed in the answer.
    return HttpResponse::json(200, openSession(*userByID(user->id)));
}

// Opened by a browser from the mail, so success and failure alike are answered with a redirect.
HttpResponse AuthService::followLink(const HttpRequest &request)
{
    const QString type = request.queryValue(u"type"_s);
    const QString secret = request.queryValue(u"token"_s);
    const QString purpose = type == QLatin1String("signup") ? purposeConfirm : purposeLink;
    const auto grant = consumeOneTime(secret, purpose);
    if (!grant) {
        // Without a grant there is no stored redirect, so the one in the request is used after the
        // same check.
        const QString redirect = safeRedirect(request.queryValue(u"redirect_to"_s));
        return HttpResponse::redirect(
            appendToUrl(
                redirect,
                u"error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired"_s,
                true)
                .toUtf8());
    }
    dropPendingCodes(grant->userID);
    confirm(grant->userID);
    // Loaded after confirm(), so the session's user shows as confirmed.
    const auto user = userByID(grant->userID);
    // The stored address already passed safeRedirect() when otp() saved it; the one from the query
    // has to pass it now.
    const QString redirect
        = grant->redirectTo.isEmpty() ? safeRedirect(request.queryValue(u"redirect_to"_s)) : grant->redirectTo;
    // A link asked for with PKCE gives no tokens: the challenge moves on to a short-lived flow
    // code, and pkceGrant() asks for the verifier. Other links carry the tokens in the fragment.
    if (!grant->challenge.isEmpty()) {
        const QString flowCode = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storeOneTime(flowCode, purposeFlow, OneTime{user->id, grant->challenge, grant->challengeMethod, {}},
                     flowLifetimeSeconds);
        return HttpResponse::redirect(appendToUrl(redirect, u"code="_s + flowCode, false).toUtf8());
    }
    const QJsonObject tokens = openSession(*user);
    // The last arg() fills two places in one call, the refresh token and the type, which is
    // reported as "magiclink" for anything but a signup.
    const QString items
        = u"access_token=%1&expires_at=%2&expires_in=%3&refresh_token=%4&token_type=bearer&type=%5"_s
              .arg(tokens.value("access_token").toString())
              .arg(tokens.value("expires_at").toInteger())
              .arg(tokens.value("expires_in").toInteger())
              .arg(tokens.value("refresh_token").toString(), type == QLatin1String("signup") ? type : u"magiclink"_s);
    return HttpResponse::redirect(appendToUrl(redirect, items, true).toUtf8());
}

// Stands in for a provider's sign-in page: the account set by enableProvider() is taken at once
// and the browser is sent back with a flow code.
HttpResponse AuthService::authorize(const HttpRequest &request)
{
    const QString provider = request.queryValue(u"provider"_s);
    const QString redirect = safeRedirect(request.queryValue(u"redirect_to"_s));
    // An unknown provider gives an empty address, which serves as the test for being enabled.
    const QString email = m_providers.value(provider);
    if (email.isEmpty())
        return authError(400, u"validation_failed"_s, u"Unsupported provider: provider is not enabled"_s);
    const QString challenge = request.queryValue(u"code_challenge"_s);
    const auto method = challengeMethod(request.queryValue(u"code_challenge_method"_s));
    // PKCE is required here, unlike in otp(). The check precedes findOrCreateUser(), so a refused
    // request creates no account.
    if (challenge.isEmpty() || !method)
        return authError(400, u"validation_failed"_s, u"PKCE flow requires code_challenge_method and code_challenge"_s);
    const User user = findOrCreateUser(email);
    const QString flowCode = QUuid::createUuid().toString(QUuid::WithoutBraces);
    storeOneTime(flowCode, purposeFlow, OneTime{user.id, challenge, *method, {}}, flowLifetimeSeconds);
    HttpResponse answer = HttpResponse::redirect(appendToUrl(redirect, u"code="_s + flowCode, false).toUtf8());
    // Sets the status to 302 whatever redirect() chose.
    answer.status = 302;
    return answer;
}

HttpResponse AuthService::settings() const
{
    QJsonObject external{{"email", true}, {"phone", false}, {"anonymous_users", false}};
    // These two are listed even when disabled, as false; the loop after it adds the other enabled
    // providers as true.
    for (const QString &name : {u"apple"_s, u"github"_s})
        external.insert(name, m_providers.contains(name));
    for (auto it = m_providers.begin(); it != m_providers.end(); ++it)
        external.insert(it.key(), true);
    return HttpResponse::json(200,
                              QJsonObject{{"external", external},
                                          {"disable_signup", false},
                                          {"mailer_autoconfirm", m_autoConfirm},
                                          {"phone_autoconfirm", false},
                                          {"sms_provider", ""}});
}

HttpResponse AuthService::logout(const Caller &caller, const QByteArray &authorization)
{
    // A Caller of this kind came from a "Bearer " header, so the token can be cut out at position
    // 7 without checking the scheme again.
    if (caller.kind != Caller::Kind::User)
        return authError(401, u"no_authorization"_s, u"This endpoint requires a valid Bearer token"_s);
    const QByteArray token = authorization.mid(7).trimmed();
    Statement find = m_db.prepare(u"SELECT session_id FROM auth_access_tokens WHERE token_hash = ?"_s);
    find.bind(1, Credentials::sha256Hex(token));
    if (find.next()) {
        // Deleting the session row removes its access and refresh tokens through the cascade. The
        // user's other sessions stay.
        Statement erase = m_db.prepare(u"DELETE FROM auth_sessions WHERE id = ?"_s);
        erase.bind(1, find.value(0));
        erase.run();
    }
    // A token whose row is already gone gives the same empty answer, so the end state is what
    // counts.
    return HttpResponse::empty(204);
}

HttpResponse AuthService::user(const Caller &caller)
{
    if (caller.kind != Caller::Kind::User)
        return authError(401, u"no_authorization"_s, u"This endpoint requires a valid Bearer token"_s);
    // The ID is set exactly when the kind is User, so the check above is what allows it to be
    // read.
    const auto found = userByID(*caller.userID);
    if (!found)
        return authError(404, u"user_not_found"_s, u"User not found"_s);
    return HttpResponse::json(200, userJson(*found));
}

// Holds one address per provider; enabling the same provider again replaces it.
void AuthService::enableProvider(const QString &provider, const QString &email)
{
    m_providers.insert(provider, email);
}

// Makes the token that idTokenGrant() later accepts, creating the account if needed. The provider
// is not checked here, but the grant fails for one that is not enabled. The nonce is kept as a
// hash in the challenge field.
QString AuthService::issueIdToken(const QString &provider, const QString &email, const QString &nonce)
{
    const User user = findOrCreateUser(email);
    const QString token = Credentials::randomToken();
    storeOneTime(token, purposeIdToken + provider, OneTime{user.id, Credentials::sha256Hex(nonce.toUtf8()), {}, {}},
                 flowLifetimeSeconds);
    return token;
}

} // namespace tavorn::devbackend
