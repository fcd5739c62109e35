/*
 * Turns row and procedure calls into HTTP requests and looks after the session they are sent with.
 * A call builds its address and goes through sendJson() to send(), which gets a token from
 * validAccessToken(); the answer's body is then parsed for the caller. A token near its end leads
 * to refresh(), whose own request goes through send() without a session token, so it never waits
 * for itself. After construction, store() and forgetSession() set or clear the session, and both
 * move m_sessionEpoch so that older work still running can tell it is out of date. Coroutines that
 * use members after a co_await check their QPointer first, because the client may have been
 * deleted meanwhile.
 */
#include "backend/SupabaseClient.h"

#include "backend/QueryString.h"
#include "backend/SupabaseError.h"
#include "platform/HttpAddress.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/NetworkError.h"
#include "platform/Uuid.h"

#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString sessionAccount = u"session"_s;
constexpr auto tokenMargin = std::chrono::seconds(60);
// The first and second lasting refusals in a row keep the session and the third ends it.
// Time-outs, rate limits and 5xx answers do not count, and a successful refresh starts the count
// again at 0.
constexpr int refusalsThatEndASession = 3;

// A 4xx refusal of a refresh other than a time-out or a rate limit.
bool isLastingRefusal(const SupabaseError &error)
{
    return error.kind() == SupabaseError::Case::http && error.status() >= 400 && error.status() <= 499
        && error.status() != 408 && error.status() != 429;
}

// A 4xx answer to a refresh means "sign in again" at once only when it says
// the refresh token itself is no good; a 408, a 429 or any other refusal
// keeps the session for the next try.
bool refusesRefreshToken(const SupabaseError &error)
{
    if (!isLastingRefusal(error))
        return false;
    static const QSet<QString> codes = {
        u"invalid_grant"_s,     u"refresh_token_not_found"_s, u"refresh_token_already_used"_s,
        u"session_not_found"_s, u"session_expired"_s,         u"user_not_found"_s,
    };
    if (error.code() && codes.contains(*error.code()))
        return true;
    // An answer with no code, or with one that is not in the list, is still judged by its text.
    return error.message().contains(u"invalid refresh token", Qt::CaseInsensitive)
        || error.message().contains(u"invalid_grant", Qt::CaseInsensitive);
}

QJsonValue parseAnyJson(const QByteArray &body)
{
    // QJsonDocument holds only objects and arrays; a procedure may answer a
    // single value.
    QJsonParseError error{};
    // The brackets make any single value an array of one: the body 5 becomes [5] and gives back 5.
    // An empty body becomes [] and "1,2" becomes [1,2]; both parse, so the size test is what turns
    // them away.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw Json::DecodeError(u"la respuesta no es JSON"_s);
    return document.array().first();
}

} // namespace

std::optional<QUrl> SupabaseClient::backendAddress(const Configuration &configuration)
{
    const std::optional<QString> text = configuration.string(Configuration::supabaseURLKey);
    if (!text || text->isEmpty())
        return std::nullopt;
    // Strict mode rejects malformed text instead of repairing it. A relative address can be valid
    // and still have no host, so the host is tested as well.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Tokens and passwords travel in the clear over http: only to this machine.
    if (HttpAddress::isSecure(url, true))
        return url;
    return std::nullopt;
}

// The client keeps references to the keychain and the clock, so both must outlive it. The options
// are copied.
std::unique_ptr<SupabaseClient> SupabaseClient::create(const Configuration &configuration, Keychain &keychain,
                                                       Clock &clock, Options options)
{
    const std::optional<QUrl> base = backendAddress(configuration);
    const std::optional<QString> anonKey = configuration.string(Configuration::supabaseAnonKeyKey);
    if (!base || !anonKey || anonKey->isEmpty())
        return nullptr;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<SupabaseClient>(new SupabaseClient(*base, *anonKey, keychain, clock, options));
}

SupabaseClient::SupabaseClient(QUrl baseURL, QString anonKey, Keychain &keychain, Clock &clock, Options options)
    : m_baseURL(std::move(baseURL)),
      m_anonKey(std::move(anonKey)),
      m_keychain(keychain),
      m_clock(clock),
      m_options(options),
      // The token goes with every request: never follow a redirect elsewhere.
      m_http(new HttpClient({.allowLoopbackHttp = true,
                             .redirects = HttpRules::Redirects::sameOrigin,
                             .idleTimeout = options.requestTimeout,
                             .maxBytes = std::nullopt},
                            this))
{

    // A stored session is taken even if its token has expired: the first authorized request
    // refreshes it. No signal is sent here, so whoever creates the client reads session() for the
    // starting state.
    if (const std::optional<QByteArray> stored = m_keychain.load(sessionAccount)) {
        try {
            m_session = Session::fromJson(Json::parseObject(*stored));
        } catch (const Json::DecodeError &) {
            // Replaced at the next sign-in.
        }
    }
}

SupabaseClient::~SupabaseClient() = default;

QUrl SupabaseClient::restURL(const QUrl &base, const QString &table, const Query &query)
{
    QueryString::Items items;
    // A QMap holds one value for each name, so a query cannot carry two filters on the same
    // column.
    for (auto it = query.constBegin(); it != query.constEnd(); ++it)
        items.append({it.key(), it.value()});
    return QueryString::withQuery(QueryString::appendingPath(base, {u"rest"_s, u"v1"_s, table}), items);
}

QUrl SupabaseClient::authURL(const QString &endpoint, const QList<std::pair<QString, QString>> &query) const
{
    return QueryString::withQuery(QueryString::appendingPath(m_baseURL, {u"auth"_s, u"v1"_s, endpoint}), query);
}

QCoro::Task<QByteArray> SupabaseClient::send(QUrl url, QByteArray method, std::optional<QByteArray> body,
                                             QByteArray contentType, bool authorized, Headers headers, bool retried,
                                             CancellationToken cancel)
{
    QPointer self(this);
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", contentType);
    request.setRawHeader("apikey", m_anonKey.toUtf8());
    // A request that is not authorized carries the public key as its bearer token too.
    QString token = m_anonKey;
    // Whose token the request carries: it is never sent again as someone else.
    const std::optional<QUuid> caller = m_session ? std::optional(m_session->userID) : std::nullopt;
    if (authorized) {
        token = co_await validAccessToken();
        // The client may have been deleted during the wait. This test must come before the next
        // use of a member such as m_http.
        if (!self)
            throw NetworkError(NetworkError::Code::cancelled);
    }
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Set last, so a caller's header replaces a standard one of the same name.
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        request.setRawHeader(it.key(), it.value());

    const HttpAnswer answer = co_await m_http->send(request, method, body.value_or(QByteArray()), cancel);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);

    // `retried` limits this to one repeat, so a second 401 becomes a SupabaseError. The user is
    // compared because the session may have changed while the answer was on its way: a write begun
    // by one user must not be repeated with another's token.
    if (answer.status == 401 && authorized && !retried && m_session && m_session->userID == caller) {
        // Pushed into the past in memory only: the retry refreshes first.
        m_session->expiresAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        co_return co_await send(std::move(url), std::move(method), std::move(body), std::move(contentType), true,
                                std::move(headers), true, std::move(cancel));
    }
    if (answer.status >= 200 && answer.status <= 299)
        co_return answer.body;
    throw SupabaseError::fromAnswer(answer.status, answer.body);
}

QCoro::Task<QByteArray> SupabaseClient::sendJson(QUrl url, QByteArray method, std::optional<QJsonObject> body,
                                                 bool authorized, Headers headers, CancellationToken cancel)
{
    std::optional<QByteArray> bytes;
    if (body)
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    co_return co_await send(std::move(url), std::move(method), std::move(bytes), "application/json", authorized,
                            std::move(headers), false, std::move(cancel));
}

QCoro::Task<QString> SupabaseClient::validAccessToken()
{
    QPointer self(this);
    if (!m_session)
        throw SupabaseError::notSignedIn();
    // With the margin of 60 seconds, at 12:00:00 a token that ends at 12:01:01 is used as it is,
    // while one that ends at 12:01:00 or earlier is refreshed first.
    if (m_session->expiresAt > m_clock.now().addSecs(tokenMargin.count()))
        co_return QString(m_session->accessToken); // a copy: see "co_return" in ARCHITECTURE.md

    // Requests that find a refresh running wait for its result, or its failure, instead of
    // starting another. A second refresh would send the same refresh token again, which the
    // backend may refuse as already used.
    if (m_refreshTask.isValid()) {
        const SharedTask<Session> running = m_refreshTask;
        const Session refreshed = co_await running.join();
        co_return refreshed.accessToken;
    }

    // refresh() takes the session by value, so it keeps working on this one even if m_session is
    // replaced or cleared while it waits.
    const SharedTask<Session> started = SharedTask<Session>::start(refresh(*m_session));
    m_refreshTask = started;
    try {
        const Session refreshed = co_await started.join();
        // The finished task is dropped so that the next expiry starts a new one. Without the
        // comparison, a late end of this refresh could clear a newer one that others should join.
        if (self && self->m_refreshTask == started)
            self->m_refreshTask = {};
        co_return refreshed.accessToken;
    } catch (...) {
        // Another session's refresh may have taken its place meanwhile.
        if (self && self->m_refreshTask == started)
            self->m_refreshTask = {};
        throw;
    }
}

QCoro::Task<Session> SupabaseClient::refresh(Session session)
{
    QPointer self(this);
    // A refresh answered after a sign-out or another sign-in revives nothing.
    const quint64 epoch = m_sessionEpoch;
    const QUrl url = authURL(u"token"_s, {{u"grant_type"_s, u"refresh_token"_s}});
    const QJsonObject body{{u"refresh_token"_s, session.refreshToken}};
    try {
        // Must stay unauthorized: an authorized request would call validAccessToken(), find this
        // very refresh running and wait for it without end.
        const QByteArray answer = co_await sendJson(url, "POST", body, false);
        if (!self)
            throw NetworkError(NetworkError::Code::cancelled);
        if (epoch != m_sessionEpoch)
            throw SupabaseError::notSignedIn();
        store(answer);
        co_return Session(*m_session);
    } catch (const SupabaseError &error) {
        // Also lets through the notSignedIn() thrown just above for a moved epoch: that refusal
        // concerns a session already replaced or gone, so it must not count against the present
        // one.
        if (!self || epoch != m_sessionEpoch)
            throw;
        // Another refusal that repeats at the next tries means the session
        // is dead too, whatever it says: it must not linger.
        if (isLastingRefusal(error))
            ++m_refreshRefusals;
        // A 403 with an unknown code raises the count to 1, then 2, and is passed on with the
        // session kept; the third makes 3 < 3 false and falls through to the end of the session. A
        // 500 after two such refusals leaves the count at 2 and is passed on. A NetworkError is
        // not caught here at all, so being offline never signs anyone out.
        if (!refusesRefreshToken(error) && m_refreshRefusals < refusalsThatEndASession)
            throw;
    }
    m_refreshRefusals = 0;
    // Forgetting comes first, so receivers of sessionRejected() already find session() empty. They
    // get sessionChanged() before it.
    forgetSession();
    Q_EMIT sessionRejected();
    throw SupabaseError::notSignedIn();
}

void SupabaseClient::store(const QByteArray &tokenResponse)
{
    // Parsing comes first: an answer that does not read throws here and leaves the keychain, the
    // session and the epoch as they were.
    Session session = Session::fromTokenResponse(tokenResponse, m_clock.now());
    m_keychain.save(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact), sessionAccount);
    m_session = std::move(session);
    m_refreshRefusals = 0;
    ++m_sessionEpoch;
    // Emitted last, when the new session, the count and the epoch are all in place for receivers
    // that call back into the client.
    Q_EMIT sessionChanged();
}

void SupabaseClient::forgetSession()
{
    m_keychain.remove(sessionAccount);
    const bool had = m_session.has_value();
    m_session.reset();
    // Moves even when nobody was signed in, so that a sign-in still waiting for its answer is
    // abandoned by a sign-out. Only the signal depends on there having been a session.
    ++m_sessionEpoch;
    // A refresh still running is the old session's: nobody joins it now.
    m_refreshTask = {};
    if (had)
        Q_EMIT sessionChanged();
}

QCoro::Task<QJsonArray> SupabaseClient::select(QString table, Query query, CancellationToken cancel)
{
    const QByteArray body
        = co_await sendJson(restURL(m_baseURL, table, query), "GET", std::nullopt, true, {}, std::move(cancel));
    co_return Json::parseArray(body);
}

QCoro::Task<QJsonObject> SupabaseClient::insert(QString table, QJsonObject values, QString select,
                                                CancellationToken cancel)
{
    // The first header asks for the new row in the answer, the second for a bare object instead of
    // an array of one, which is what parseObject() needs.
    const Headers headers{{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}};
    const QUrl url = restURL(m_baseURL, table, {{u"select"_s, select}});
    const QByteArray body = co_await sendJson(url, "POST", std::move(values), true, headers, std::move(cancel));
    co_return Json::parseObject(body);
}

QCoro::Task<void> SupabaseClient::update(QString table, QUuid id, QJsonObject values, CancellationToken cancel)
{
    // No row is sent back, so the caller learns only that the request was accepted. An id that
    // matches no row is not reported as a failure.
    const Headers headers{{"Prefer", "return=minimal"}};
    const QUrl url = restURL(m_baseURL, table, {{u"id"_s, u"eq."_s + Uuid::lower(id)}});
    co_await sendJson(url, "PATCH", std::move(values), true, headers, std::move(cancel));
}

// The query alone decides which rows go, so callers must pass a filter that names them.
QCoro::Task<void> SupabaseClient::remove(QString table, Query where, CancellationToken cancel)
{
    co_await sendJson(restURL(m_baseURL, table, where), "DELETE", std::nullopt, true, {}, std::move(cancel));
}

QCoro::Task<QJsonValue> SupabaseClient::rpc(QString function, QJsonObject params, CancellationToken cancel)
{
    const Headers headers{{"Accept", "application/vnd.pgrst.object+json"}};
    const QUrl url = QueryString::appendingPath(m_baseURL, {u"rest"_s, u"v1"_s, u"rpc"_s, function});
    const QByteArray body = co_await sendJson(url, "POST", std::move(params), true, headers, std::move(cancel));
    co_return parseAnyJson(body);
}

} // namespace tavorn
