/*
 * Runs SupabaseClient against a live DevBackend and checks sign-in, token refresh, table rows,
 * uploads, time-outs and sign-out. Each slot starts with a fresh backend, one account, an empty
 * keychain and a clock that moves only when told to. A slot usually signs in, arms a fault or
 * advances the clock, makes a call, then compares the thrown error, the stored session and the
 * backend's request log. Because signIn clears that log, the counts in a slot cover only what came
 * after it. Calls are coroutine tasks that start at once; blockingWait or errorOf then waits for
 * their result.
 */
#include "TavornTest.h"

#include "DevBackend.h"
#include "RedirectTarget.h"

#include "BlockingWait.h"
#include "backend/AppleSignIn.h"
#include "backend/SupabaseClient.h"
#include "backend/SupabaseError.h"
#include "platform/MemoryKeychain.h"
#include "platform/NetworkError.h"
#include "platform/Uuid.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;
using namespace tavorn;
using devbackend::DevBackend;
using tavorn::test::blockingWait;
using tavorn::test::redirectTarget;

// Needed so that the expected error code, which may be absent, can be a column in signInTexts.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString email = u"ana@example.com"_s;
// The "ñ" sends a non-ASCII character through each password sign-in, and the length is above the
// minimum of 8 characters.
const QString password = u"contraseña-larga"_s;
// Password sign-in posts to the same token path, so the log can tell a refresh apart only by this
// query.
const QString refreshGrant = u"grant_type=refresh_token"_s;

// Waits for a task started earlier (tasks are eager) and hands back its
// error, if any, for the test slot to inspect.
template <typename T> std::exception_ptr errorOf(QCoro::Task<T> task)
{
    try {
        // A task can only be moved, and it is used up here, so a result that the test also needs
        // has to be awaited directly.
        blockingWait(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    // Null means that the task succeeded, so a test that expects a refusal fails on it.
    return nullptr;
}

// Gives the error as type E, or null when there was no error or it had another type. The slot must
// be empty on entry, since a value left in it would be returned as if it had just been caught.
template <typename E> const E *as(const std::exception_ptr &error, std::optional<E> &slot)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &caught) {
        // The error is copied because the reference ends with the handler, while the test reads
        // the error afterwards. The returned pointer points into the caller's slot.
        slot.emplace(caught);
    } catch (...) { }
    return slot ? &*slot : nullptr;
}

// Shared by the accepted and the refused uploads, so that a refused row differs from a good one in
// its path, its type or its bytes.
QByteArray pngBytes()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

// The address is taken by value because the coroutine outlives the call expression and keeps its
// own copy. The network manager is a reference and must stay alive until the task is done.
QCoro::Task<QByteArray> download(QNetworkAccessManager &network, QUrl url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    co_await qCoro(reply).waitForFinished();
    // The deletion waits for the event loop, so the reply can still be read on the next line.
    reply->deleteLater();
    co_return reply->readAll();
}

} // namespace

class SupabaseClientTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    // The keychain and clock are declared before the client and therefore destroyed after it. The
    // client works with these same objects: the tests change them after it is created and expect
    // it to notice.
    std::unique_ptr<MemoryKeychain> m_keychain;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SupabaseClient> m_client;

    // Replaces the client but keeps keychain, clock and backend, which is what a restart of the
    // app looks like. A signed-in session therefore carries over to the new client.
    void makeClient(std::chrono::milliseconds timeout = 15s)
    {
        m_client.reset();
        const Configuration configuration(QJsonObject{
            {Configuration::supabaseURLKey, m_backend->baseUrl().toString()},
            {Configuration::supabaseAnonKeyKey, m_backend->anonKey()},
        });
        m_client = SupabaseClient::create(configuration, *m_keychain, *m_clock, SupabaseClient::Options{timeout});
        // In a helper, QVERIFY leaves only the helper; the calling slot runs on.
        QVERIFY(m_client);
    }

    void signIn()
    {
        blockingWait(m_client->signIn(email, password));
        QVERIFY(m_client->session());
        // The password sign-in is itself a POST to the token path, so it is removed from the log
        // before a test starts counting.
        m_backend->clearRequestLog();
    }

    qsizetype refreshes() const { return m_backend->requestLog().count(u"POST"_s, u"/auth/v1/token"_s, refreshGrant); }

    // Doubles as a plain authorized request in many slots: it needs a valid token, so it can set
    // off a refresh, and it adds a GET to the log.
    QString workspaceID()
    {
        const QJsonArray rows = blockingWait(m_client->select(u"workspaces"_s, {{u"select"_s, u"id"_s}}));
        return rows.isEmpty() ? QString() : rows.first().toObject().value(u"id").toString();
    }

private Q_SLOTS:
    // Runs before each slot and again before each row of a data-driven one, so no fault, session
    // or log entry leaks from one case to the next.
    void init()
    {
        m_backend = std::make_unique<DevBackend>();
        QVERIFY(m_backend->start());
        m_backend->setPasswordIterations(1000);
        QVERIFY(m_backend->createUser(email, password));
        m_keychain = std::make_unique<MemoryKeychain>();
        // The backend is not handed this clock, so advancing it ages the token only in the
        // client's eyes.
        m_clock = std::make_unique<ManualClock>(QDateTime::currentDateTimeUtc());
        makeClient();
    }

    void cleanup()
    {
        // The client goes first, while the server it talks to still exists. This also leaves no
        // client behind when init replaces the keychain and the clock.
        m_client.reset();
        m_backend.reset();
    }

    void passwordSignInKeepsTheSession()
    {
        blockingWait(m_client->signIn(email, password));
        const Session session = *m_client->session();
        QCOMPARE(session.email, email);
        // The clock stands still during the call, so the expiry can be compared exactly: sign-in
        // time plus the token's lifetime of 3600 seconds.
        QCOMPARE(session.expiresAt, m_clock->now().addSecs(3600));
        QCOMPARE(Session::fromJson(QJsonDocument::fromJson(*m_keychain->load(u"session"_s)).object()), session);

        // A new client on the same keychain starts signed in.
        makeClient();
        QCOMPARE(m_client->session(), session);
        QVERIFY(!workspaceID().isEmpty());
        // The log names the kind of bearer and not the token itself; "user" here shows that the
        // restored session was used.
        QCOMPARE(m_backend->requestLog().entries().last().bearer, u"user"_s);
    }

    void rowsRoundTripWithAwkwardValues()
    {
        signIn();
        const QString workspace = workspaceID();
        // Each of these characters has a meaning in an address: "&" splits parameters, "+" can
        // mean a space, "#" starts the fragment and "%" an escape.
        const QString name = u"A&B+C, #1 = 100% ñ"_s;
        QJsonObject values{{u"workspace_id"_s, workspace}, {u"name"_s, name}, {u"slug"_s, u"awkward"_s}};
        const QJsonObject inserted = blockingWait(m_client->insert(u"products"_s, values, u"id,name"_s));
        QCOMPARE(inserted.value(u"name").toString(), name);
        const QUuid id = *Uuid::parse(inserted.value(u"id").toString());

        // The filter value reaches the server whole: it finds the row and only it.
        QJsonArray found = blockingWait(
            m_client->select(u"products"_s, {{u"name"_s, u"eq."_s + name}, {u"select"_s, u"id,slug"_s}}));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().toObject().value(u"slug").toString(), u"awkward"_s);
        // "eq.A" is what would be left of the filter if the value were cut at its "&". It must
        // match nothing.
        QVERIFY(blockingWait(m_client->select(u"products"_s, {{u"name"_s, u"eq.A"_s}})).isEmpty());

        // update writes the id in lower case whatever the UUID's own case.
        blockingWait(m_client->update(u"products"_s, id, QJsonObject{{u"name"_s, u"Otro"_s}}));
        QVERIFY(m_backend->requestLog().entries().last().query.contains(u"id=eq."_s + Uuid::lower(id)));
        found = blockingWait(m_client->select(u"products"_s, {{u"id"_s, u"in.("_s + Uuid::lower(id) + u")"_s}}));
        QCOMPARE(found.first().toObject().value(u"name").toString(), u"Otro"_s);

        // A unique clash carries the row service's code.
        std::optional<SupabaseError> clash;
        // Same workspace and slug as the first row but another name, so the clash comes from the
        // slug within the workspace.
        QJsonObject again{{u"workspace_id"_s, workspace}, {u"name"_s, u"x"_s}, {u"slug"_s, u"awkward"_s}};
        QVERIFY(as(errorOf(m_client->insert(u"products"_s, again, u"id"_s)), clash));
        // 23505 is PostgreSQL's code for a unique violation.
        QCOMPARE(clash->postgresCode(), u"23505"_s);

        blockingWait(m_client->remove(u"products"_s, {{u"id"_s, u"eq."_s + Uuid::lower(id)}}));
        // Without filters the select returns all rows it may see, so an empty result means that
        // the removal took effect.
        QVERIFY(blockingWait(m_client->select(u"products"_s, {})).isEmpty());
    }

    void requestsWithAnExpiredTokenShareOneRefresh()
    {
        signIn();
        const QString oldToken = m_client->session()->accessToken;
        // Two hours is well past the lifetime of 3600 seconds, so both calls find the token
        // expired.
        m_clock->advance(2h);
        // Eager tasks: both are waiting for a token before either is awaited.
        auto first = m_client->select(u"workspaces"_s, {});
        auto second = m_client->select(u"products"_s, {});
        // Waiting for the first task runs the event loop, which moves the second one on too. The
        // account starts with one workspace and no products, hence sizes 1 and 0.
        QCOMPARE(blockingWait(std::move(first)).size(), 1);
        QCOMPARE(blockingWait(std::move(second)).size(), 0);
        QCOMPARE(refreshes(), 1);
        QVERIFY(m_client->session()->accessToken != oldToken);
        QCOMPARE(m_client->session()->expiresAt, m_clock->now().addSecs(3600));
        // Neither request may go out with anything but a user token while the refresh is under
        // way.
        for (const auto &entry : m_backend->requestLog().entries()) {
            if (entry.path.startsWith(u"/rest/"))
                QCOMPARE(entry.bearer, u"user"_s);
        }
        // The new session must replace the stored one, or the next client on this keychain would
        // start with the old tokens.
        QCOMPARE(m_keychain->load(u"session"_s),
                 QJsonDocument(m_client->session()->toJson()).toJson(QJsonDocument::Compact));
    }

    void tokenIsRefreshedWithSixtySecondsLeft()
    {
        signIn();
        // 3600 - 61 = 3539 seconds later the token has 61 seconds left and is still used. One
        // second more leaves exactly 60, and that already calls for a refresh.
        m_clock->advance(3600s - 61s);
        workspaceID();
        QCOMPARE(refreshes(), 0);
        m_clock->advance(1s);
        workspaceID();
        QCOMPARE(refreshes(), 1);
    }

    void refusedTokenGivesOneRefreshAndOneRetry()
    {
        signIn();
        // By the clock the token is still good, so the refresh counted below can come only from
        // the 401.
        m_backend->faults().failNext(u"GET /rest/v1/workspaces"_s, 401, QJsonObject{{u"message"_s, u"JWT expired"_s}});
        QVERIFY(!workspaceID().isEmpty());
        QCOMPARE(refreshes(), 1);
        QCOMPARE(m_backend->requestLog().count(u"GET"_s, u"/rest/v1/workspaces"_s), 2);

        // Refused again after the refresh: the 401 itself, and no third request.
        m_backend->clearRequestLog();
        // Five refusals are armed although two requests are expected. A third request would be
        // refused as well and would show up in the count.
        m_backend->faults().failTimes(u"GET /rest/v1/workspaces"_s, 5, 401,
                                      QJsonObject{{u"message"_s, u"JWT expired"_s}});
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->select(u"workspaces"_s, {})), refused));
        QCOMPARE(refused->status(), 401);
        QCOMPARE(refused->message(), u"JWT expired"_s);
        QCOMPARE(m_backend->requestLog().count(u"GET"_s, u"/rest/v1/workspaces"_s), 2);
        QCOMPARE(refreshes(), 1);
        // The refresh itself worked, so a second 401 is an error of this request and no reason to
        // sign out.
        QVERIFY(m_client->session());
    }

    void unauthorizedCallIsNotRetried()
    {
        // Signing in has no session whose token could be renewed, so its 401 goes straight to the
        // caller after a single request.
        m_backend->faults().failNext(u"/auth/v1/token"_s, 401, QJsonObject{{u"msg"_s, u"Invalid API key"_s}});
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->signIn(email, password)), refused));
        QCOMPARE(refused->status(), 401);
        QCOMPARE(m_backend->requestLog().count(u"POST"_s, u"/auth/v1/token"_s), 1);
    }

    void refreshRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        // Tells whether the refusal ends the session. Only an answer that names the refresh token
        // as invalid does so at once; with any other row the user stays signed in.
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("invalid grant") << 400
                                       << QJsonObject{{u"error"_s, u"invalid_grant"_s},
                                                      {u"error_description"_s, u"Invalid Refresh Token"_s}}
                                       << true;
        // The reason comes in error_code here, while code holds only the numeric status. The row
        // above has it in error instead.
        QTest::newRow("not found") << 400
                                   << QJsonObject{{u"code"_s, 400},
                                                  {u"error_code"_s, u"refresh_token_not_found"_s},
                                                  {u"msg"_s, u"Invalid Refresh Token: Refresh Token Not Found"_s}}
                                   << true;
        // Same status as the two rows above but no known reason, so the status alone is not enough
        // to sign out the user.
        QTest::newRow("other 400") << 400 << QJsonObject{{u"msg"_s, u"Bad request"_s}} << false;
        QTest::newRow("request timeout") << 408 << QJsonObject{} << false;
        QTest::newRow("rate limit") << 429 << QJsonObject{{u"msg"_s, u"Too many requests"_s}} << false;
        QTest::newRow("server error") << 503 << QJsonObject{} << false;
    }
    void refreshRefusals()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(bool, forgotten);
        signIn();
        m_clock->advance(2h);
        // The fault covers one refresh only. If the second call started a refresh of its own, that
        // one would succeed and its error would be missing below.
        m_backend->faults().failNext(u"/auth/v1/token?grant_type=refresh_token"_s, status, body);
        auto first = m_client->select(u"workspaces"_s, {});
        auto second = m_client->select(u"workspaces"_s, {});
        // Both callers must receive the failure of the refresh they shared, not just the one that
        // started it.
        const std::exception_ptr errors[] = {errorOf(std::move(first)), errorOf(std::move(second))};
        QCOMPARE(refreshes(), 1);
        for (const std::exception_ptr &error : errors) {
            std::optional<SupabaseError> failure;
            QVERIFY(as(error, failure));
            if (forgotten)
                QVERIFY(failure->kind() == SupabaseError::Case::notSignedIn);
            else
                QCOMPARE(failure->status(), status);
        }
        QCOMPARE(m_client->session().has_value(), !forgotten);
        QCOMPARE(m_keychain->contains(u"session"_s), !forgotten);
        if (!forgotten) {
            // The next request tries again, and succeeds.
            QVERIFY(!workspaceID().isEmpty());
            // One refused refresh from the shared calls plus the one that now succeeds.
            QCOMPARE(refreshes(), 2);
        }
    }

    void refusalRepeatedAtTheNextTwoTriesSignsOut()
    {
        signIn();
        // The spy watches this client object, so the slot must not call makeClient after this
        // point.
        QSignalSpy rejected(m_client.get(), &SupabaseClient::sessionRejected);
        m_clock->advance(2h);
        const QString refresh = u"/auth/v1/token?grant_type=refresh_token"_s;
        const QJsonObject odd{{u"msg"_s, u"Bad request"_s}};
        // A success in between starts the count again.
        m_backend->faults().failTimes(refresh, 2, 400, odd);
        // Two refusals in a row stay below the limit. The third try succeeds and sets the count
        // back to zero.
        for (int i = 0; i < 2; ++i)
            QVERIFY_THROWS_EXCEPTION(SupabaseError, workspaceID());
        QVERIFY(!workspaceID().isEmpty());
        QVERIFY(m_client->session());

        // The successful refresh gave a token that lasts another hour, so the clock has to move
        // again before a refresh is due.
        m_clock->advance(2h);
        m_backend->faults().failAlways(refresh, 400, odd);
        for (int i = 0; i < 3; ++i) {
            std::optional<SupabaseError> failure;
            QVERIFY(as(errorOf(m_client->select(u"workspaces"_s, {})), failure));
            // The first two tries report the 400 itself. The third, at i == 2, reports that nobody
            // is signed in.
            QCOMPARE(failure->kind() == SupabaseError::Case::notSignedIn, i == 2);
        }
        QVERIFY(!m_client->session() && !m_keychain->contains(u"session"_s));
        QCOMPARE(rejected.count(), 1);
        // Two refused, one that succeeded and three more refused make six.
        QCOMPARE(refreshes(), 6);
    }

    void revokedRefreshTokenSignsOut()
    {
        signIn();
        // The refusal comes from the backend's own check here, not from an armed fault.
        m_backend->revokeRefreshTokens();
        m_clock->advance(2h);
        std::optional<SupabaseError> failure;
        QVERIFY(as(errorOf(m_client->select(u"workspaces"_s, {})), failure));
        QVERIFY(failure->kind() == SupabaseError::Case::notSignedIn);
        QVERIFY(!m_client->session());
        // Once the refresh is refused there is no token to send, so the request that needed it
        // must not go out.
        QCOMPARE(m_backend->requestLog().count(u"GET"_s, u"/rest/v1/workspaces"_s), 0);
    }

    void hungRequestIsOfflineAbortIsNot()
    {
        // The short limit lets the hung request run out quickly. It must be set before signIn,
        // because makeClient replaces the client.
        makeClient(300ms);
        signIn();
        m_backend->faults().hangNext(u"GET /rest/v1/workspaces"_s);
        const std::exception_ptr hung = errorOf(m_client->select(u"workspaces"_s, {}));
        std::optional<NetworkError> timeout;
        QVERIFY(as(hung, timeout));
        QCOMPARE(timeout->code(), NetworkError::Code::timedOut);
        QVERIFY(isOffline(hung));
        QVERIFY(m_client->session()); // a time-out keeps the session

        // Back to the long limit, so that the abort after 50 ms comes well before any time-out.
        // The session is picked up again from the keychain.
        makeClient(15s);
        m_backend->faults().hangNext(u"GET /rest/v1/workspaces"_s);
        CancellationToken cancel;
        auto aborted = m_client->select(u"workspaces"_s, {}, cancel);
        // The lambda holds a copy of the token, and cancelling that copy stops the request, so
        // copies share one state.
        QTimer::singleShot(50ms, m_client.get(), [cancel] { cancel.cancel(); });
        const std::exception_ptr error = errorOf(std::move(aborted));
        std::optional<NetworkError> cancelled;
        QVERIFY(as(error, cancelled));
        QCOMPARE(cancelled->code(), NetworkError::Code::cancelled);
        // An abort is the caller's own decision and must not be reported as a lost connection.
        QVERIFY(!isOffline(error));

        // Qt sends a request once more when a kept-alive connection closes
        // under it, so only a connection that always drops ends the call.
        m_backend->faults().dropAlways(u"GET /rest/v1/workspaces"_s);
        QVERIFY(isOffline(errorOf(m_client->select(u"workspaces"_s, {}))));
        // The drop fault is removed first, so that the next failure can come only from the stopped
        // server.
        m_backend->faults().clear();

        m_backend->stop();
        QVERIFY(isOffline(errorOf(m_client->select(u"workspaces"_s, {}))));
    }

    void refreshTimingOutKeepsTheSession()
    {
        makeClient(300ms);
        signIn();
        const Session before = *m_client->session();
        m_clock->advance(2h);
        m_backend->faults().hangNext(u"/auth/v1/token?grant_type=refresh_token"_s);
        QVERIFY(isOffline(errorOf(m_client->select(u"workspaces"_s, {}))));
        // The whole session is compared, so a refresh without an answer may change neither the
        // tokens nor the expiry.
        QCOMPARE(m_client->session(), before);
        QVERIFY(!workspaceID().isEmpty());
        // The hung refresh and the one that worked. Only one hang was armed, so the second try got
        // its answer.
        QCOMPARE(refreshes(), 2);
    }

    void signInTexts_data()
    {
        // Picks the client method: "signIn" and "signUp" use the existing account, "signUpNew" an
        // address without one.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << u"signIn"_s << u"otra-cosa-larga"_s << 400
                                        << std::optional<QString>(u"invalid_credentials"_s)
                                        << u"Correo o contraseña incorrectos."_s;
        QTest::newRow("account exists") << u"signUp"_s << u"contraseña-larga"_s << 422
                                        << std::optional<QString>(u"user_already_exists"_s)
                                        << u"Ya hay una cuenta con ese correo. Entra con tu contraseña o con GitHub."_s;
        // "corta" has 5 characters. The address must be a new one, or the refusal could be about
        // the existing account instead.
        QTest::newRow("short password") << u"signUpNew"_s << u"corta"_s << 422
                                        << std::optional<QString>(u"weak_password"_s)
                                        << u"La contraseña es demasiado corta: usa al menos 8 caracteres."_s;
    }
    void signInTexts()
    {
        QFETCH(QString, call);
        // This local variable hides the constant of the same name, so the calls below use the
        // password of the row.
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, message);
        std::exception_ptr error;
        if (call == u"signIn")
            error = errorOf(m_client->signIn(email, password));
        else
            error = errorOf(m_client->signUp(call == u"signUp" ? email : u"nuevo@example.com"_s, password));
        std::optional<SupabaseError> refused;
        QVERIFY(as(error, refused));
        QCOMPARE(refused->status(), status);
        QCOMPARE(refused->code(), code);
        QCOMPARE(refused->message(), message);
        QVERIFY(!m_client->session());
    }

    void otherRefusalsKeepTheBackendsText()
    {
        // The code arrives intact but has no Spanish text of its own, so the backend's message is
        // passed on unchanged.
        m_backend->faults().failNext(u"/auth/v1/token"_s, 400,
                                     QJsonObject{{u"code"_s, 400},
                                                 {u"error_code"_s, u"email_not_confirmed"_s},
                                                 {u"msg"_s, u"Email not confirmed"_s}});
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->signIn(email, password)), refused));
        QCOMPARE(refused->code(), u"email_not_confirmed"_s);
        QCOMPARE(refused->message(), u"Email not confirmed"_s);
    }

    void signUpWithAndWithoutASession()
    {
        // The result is true when the sign-up also signed the user in, and false when the address
        // must be confirmed first.
        QVERIFY(blockingWait(m_client->signUp(u"nueva@example.com"_s, u"contraseña-larga"_s)));
        QCOMPARE(m_client->session()->email, u"nueva@example.com"_s);

        makeClient();
        // The new client restored the session of the first sign-up. It has to go, or the checks
        // for no session below would fail.
        blockingWait(m_client->signOut());
        m_backend->setAutoConfirm(false);
        QVERIFY(!blockingWait(m_client->signUp(u"espera@example.com"_s, u"contraseña-larga"_s)));
        QVERIFY(!m_client->session());
        QVERIFY(!m_keychain->contains(u"session"_s));
    }

    void magicLinkAndCodeUsePkce()
    {
        blockingWait(m_client->sendMagicLink(email));
        // The verifier is stored when the link is requested, because completeSignIn needs it when
        // the link comes back.
        const QString verifier = QString::fromUtf8(*m_keychain->load(u"pkce-verifier"_s));
        QCOMPARE(verifier.size(), 43);
        const devbackend::Mail *mail = m_backend->latestMailTo(email);
        QVERIFY(mail && !mail->link.isEmpty() && !mail->code.isEmpty());
        QVERIFY(m_backend->requestLog().entries().last().query.contains(u"redirect_to=tavorn://auth-callback"_s));

        // The mailed link, followed in a browser, lands on the callback with a code.
        QNetworkAccessManager browser;
        // The callback has a scheme of the app's own, so the address is taken from the redirect
        // instead of being loaded.
        const QUrl callback = blockingWait(redirectTarget(browser, QUrl(mail->link)));
        QCOMPARE(callback.scheme(), u"tavorn"_s);
        blockingWait(m_client->completeSignIn(callback));
        QCOMPARE(m_client->session()->email, email);
        // A verifier serves one exchange and is removed once that has succeeded.
        QVERIFY(!m_keychain->contains(u"pkce-verifier"_s));

        // The typed code works as well, and forgets any pending verifier.
        blockingWait(m_client->signOut());
        // Requesting a second mail stores a new verifier, which gives the typed code something to
        // forget.
        blockingWait(m_client->sendMagicLink(email));
        blockingWait(m_client->verifyEmailCode(email, m_backend->latestMailTo(email)->code));
        QCOMPARE(m_client->session()->email, email);
        QVERIFY(!m_keychain->contains(u"pkce-verifier"_s));
    }

    void browserSignInUsesPkce()
    {
        m_backend->enableProvider(u"github"_s, u"gh@example.com"_s);
        QVERIFY(blockingWait(m_client->enabledProviders()).contains(u"github"_s));

        QNetworkAccessManager browser;
        const QUrl callback = blockingWait(redirectTarget(browser, m_client->oauthURL(u"github"_s)));
        // The code may come back in the query or in the fragment, and completeSignIn reads both.
        QVERIFY2(QUrlQuery(callback).hasQueryItem(u"code"_s) || callback.fragment().contains(u"code="),
                 qPrintable(callback.toString()));

        // A verifier that does not match the challenge is refused, and kept.
        m_keychain->save(SupabaseClient::randomVerifier().toUtf8(), u"pkce-verifier"_s);
        QVERIFY(errorOf(m_client->completeSignIn(callback)));
        QVERIFY(!m_client->session());
        QVERIFY(m_keychain->contains(u"pkce-verifier"_s));

        // oauthURL stores a fresh verifier over the wrong one, so the second round starts with a
        // matching pair.
        const QUrl again = blockingWait(redirectTarget(browser, m_client->oauthURL(u"github"_s)));
        blockingWait(m_client->completeSignIn(again));
        QCOMPARE(m_client->session()->email, u"gh@example.com"_s);
    }

    void appleIdentityTokenSignsIn()
    {
        m_backend->enableProvider(u"apple"_s, u"apple@example.com"_s);
        // The same nonce goes into the identity token and to the client, so that the backend can
        // match the two.
        const QString nonce = AppleSignIn::newNonce();
        const QString idToken = m_backend->issueIdToken(u"apple"_s, u"apple@example.com"_s, nonce);
        blockingWait(m_client->signInWithApple(idToken, nonce));
        QCOMPARE(m_client->session()->email, u"apple@example.com"_s);
    }

    void signOutForgetsTheSession()
    {
        signIn();
        m_keychain->save("v", u"pkce-verifier"_s);
        blockingWait(m_client->signOut());
        QVERIFY(!m_client->session());
        QVERIFY(!m_keychain->contains(u"session"_s));
        // Only the session is forgotten; a sign-in still open in the browser keeps its verifier.
        QVERIFY(m_keychain->contains(u"pkce-verifier"_s));
        QCOMPARE(m_backend->requestLog().entries().last().path, u"/auth/v1/logout"_s);
        // The logout request carries the user's token, so the token has to be read before the
        // session is dropped.
        QCOMPARE(m_backend->requestLog().entries().last().bearer, u"user"_s);
    }

    void uploadStoresAndReturnsThePublicAddress()
    {
        signIn();
        const QString path = workspaceID() + u"/"_s + Uuid::lower(QUuid::createUuid()) + u"/r.png"_s;
        const QUrl address = blockingWait(m_client->upload(u"page-images"_s, path, pngBytes(), u"image/png"_s));
        // The public address has an extra "public" part that the upload path, checked next, does
        // not have.
        QCOMPARE(address.toString(),
                 m_backend->baseUrl().toString() + u"/storage/v1/object/public/page-images/"_s + path);
        QCOMPARE(m_backend->requestLog().count(u"POST"_s, u"/storage/v1/object/page-images/"_s + path), 1);
        QNetworkAccessManager browser;
        // A separate network manager without a token fetches the picture, which shows that the
        // address works for anybody.
        QCOMPARE(blockingWait(download(browser, address)), pngBytes());
    }

    void uploadRefusalsSendNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("contentType");
        QTest::newRow("step up") << u"w/../r.png"_s << pngBytes() << u"image/png"_s;
        // Two dots are refused anywhere in a part, not only when they are the whole part.
        QTest::newRow("dots inside a part") << u"w/p/..r.png"_s << pngBytes() << u"image/png"_s;
        QTest::newRow("empty part") << u"w//r.png"_s << pngBytes() << u"image/png"_s;
        // The C++ escape stands for a single backslash in the path.
        QTest::newRow("backslash") << u"w/p\\r.png"_s << pngBytes() << u"image/png"_s;
        // Path and claimed type agree, so it is the bytes that give this one away.
        QTest::newRow("not a picture") << u"w/p/r.png"_s << QByteArray("<svg onload=alert(1)>") << u"image/png"_s;
        QTest::newRow("svg claimed") << u"w/p/r.svg"_s << pngBytes() << u"image/svg+xml"_s;
        // Extension and claimed type agree on GIF, but the bytes are a PNG.
        QTest::newRow("type differs from bytes") << u"w/p/r.gif"_s << pngBytes() << u"image/gif"_s;
        // Bytes and claimed type agree here, and only the extension is wrong.
        QTest::newRow("extension differs") << u"w/p/r.jpg"_s << pngBytes() << u"image/png"_s;
        QTest::newRow("no extension") << u"w/p/r"_s << pngBytes() << u"image/png"_s;
    }
    void uploadRefusalsSendNothing()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, contentType);
        signIn();
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->upload(u"page-images"_s, path, bytes, contentType)), refused));
        QCOMPARE(refused->status(), 400);
        // signIn emptied the log, so a single entry would mean that the check came after sending.
        QVERIFY(m_backend->requestLog().entries().isEmpty());
    }

    void storageRefusalIsReported()
    {
        signIn();
        const QString path = workspaceID() + u"/p/same.png"_s;
        blockingWait(m_client->upload(u"page-images"_s, path, pngBytes(), u"image/png"_s));
        std::optional<SupabaseError> refused;
        // The path is taken by the upload before it, so the backend refuses this one; the client's
        // own checks pass both times.
        QVERIFY(as(errorOf(m_client->upload(u"page-images"_s, path, pngBytes(), u"image/png"_s)), refused));
        // Only the range is checked, so the test does not depend on the exact status the storage
        // service picks.
        QVERIFY(refused->status() >= 400);
        QVERIFY(!refused->message().isEmpty());
    }
};

// As with any Q_OBJECT class in a .cpp file, the moc output is included after the class
// definition.
TAVORN_TEST_MAIN(SupabaseClientTest)
#include "tst_supabaseclient.moc"
