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

using namespace std::chrono_literals;
using namespace tavorn;
using devbackend::DevBackend;
using tavorn::test::blockingWait;
using tavorn::test::redirectTarget;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString email = u"ana@example.com"_qs;
const QString password = u"contraseña-larga"_qs;
const QString refreshGrant = u"grant_type=refresh_token"_qs;

// Waits for a task started earlier (tasks are eager) and hands back its
// error, if any, for the test slot to inspect.
template <typename T> std::exception_ptr errorOf(QCoro::Task<T> task)
{
    try {
        blockingWait(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

template <typename E> const E *as(const std::exception_ptr &error, std::optional<E> &slot)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &caught) {
        slot.emplace(caught);
    } catch (...) { }
    return slot ? &*slot : nullptr;
}

QByteArray pngBytes()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

QCoro::Task<QByteArray> download(QNetworkAccessManager &network, QUrl url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    co_return reply->readAll();
}

} // namespace

class SupabaseClientTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<MemoryKeychain> m_keychain;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SupabaseClient> m_client;

    void makeClient(std::chrono::milliseconds timeout = 15s)
    {
        m_client.reset();
        const Configuration configuration(QJsonObject{
            {Configuration::supabaseURLKey, m_backend->baseUrl().toString()},
            {Configuration::supabaseAnonKeyKey, m_backend->anonKey()},
        });
        m_client = SupabaseClient::create(configuration, *m_keychain, *m_clock, SupabaseClient::Options{timeout});
        QVERIFY(m_client);
    }

    void signIn()
    {
        blockingWait(m_client->signIn(email, password));
        QVERIFY(m_client->session());
        m_backend->clearRequestLog();
    }

    qsizetype refreshes() const
    {
        return m_backend->requestLog().count(u"POST"_qs, u"/auth/v1/token"_qs, refreshGrant);
    }

    QString workspaceID()
    {
        const QJsonArray rows = blockingWait(m_client->select(u"workspaces"_qs, {{u"select"_qs, u"id"_qs}}));
        return rows.isEmpty() ? QString() : rows.first().toObject().value(u"id").toString();
    }

private Q_SLOTS:
    void init()
    {
        m_backend = std::make_unique<DevBackend>();
        QVERIFY(m_backend->start());
        m_backend->setPasswordIterations(1000);
        QVERIFY(m_backend->createUser(email, password));
        m_keychain = std::make_unique<MemoryKeychain>();
        m_clock = std::make_unique<ManualClock>(QDateTime::currentDateTimeUtc());
        makeClient();
    }

    void cleanup()
    {
        m_client.reset();
        m_backend.reset();
    }

    void passwordSignInKeepsTheSession()
    {
        blockingWait(m_client->signIn(email, password));
        const Session session = *m_client->session();
        QCOMPARE(session.email, email);
        QCOMPARE(session.expiresAt, m_clock->now().addSecs(3600));
        QCOMPARE(Session::fromJson(QJsonDocument::fromJson(*m_keychain->load(u"session"_qs)).object()), session);

        // A new client on the same keychain starts signed in.
        makeClient();
        QCOMPARE(m_client->session(), session);
        QVERIFY(!workspaceID().isEmpty());
        QCOMPARE(m_backend->requestLog().entries().last().bearer, u"user"_qs);
    }

    void rowsRoundTripWithAwkwardValues()
    {
        signIn();
        const QString workspace = workspaceID();
        const QString name = u"A&B+C, #1 = 100% ñ"_qs;
        QJsonObject values{{u"workspace_id"_qs, workspace}, {u"name"_qs, name}, {u"slug"_qs, u"awkward"_qs}};
        const QJsonObject inserted = blockingWait(m_client->insert(u"products"_qs, values, u"id,name"_qs));
        QCOMPARE(inserted.value(u"name").toString(), name);
        const QUuid id = *Uuid::parse(inserted.value(u"id").toString());

        // The filter value reaches the server whole: it finds the row and only it.
        QJsonArray found = blockingWait(
            m_client->select(u"products"_qs, {{u"name"_qs, u"eq."_qs + name}, {u"select"_qs, u"id,slug"_qs}}));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().toObject().value(u"slug").toString(), u"awkward"_qs);
        QVERIFY(blockingWait(m_client->select(u"products"_qs, {{u"name"_qs, u"eq.A"_qs}})).isEmpty());

        // update writes the id in lower case whatever the UUID's own case.
        blockingWait(m_client->update(u"products"_qs, id, QJsonObject{{u"name"_qs, u"Otro"_qs}}));
        QVERIFY(m_backend->requestLog().entries().last().query.contains(u"id=eq."_qs + Uuid::lower(id)));
        found = blockingWait(m_client->select(u"products"_qs, {{u"id"_qs, u"in.("_qs + Uuid::lower(id) + u")"_qs}}));
        QCOMPARE(found.first().toObject().value(u"name").toString(), u"Otro"_qs);

        // A unique clash carries the row service's code.
        std::optional<SupabaseError> clash;
        QJsonObject again{{u"workspace_id"_qs, workspace}, {u"name"_qs, u"x"_qs}, {u"slug"_qs, u"awkward"_qs}};
        QVERIFY(as(errorOf(m_client->insert(u"products"_qs, again, u"id"_qs)), clash));
        QCOMPARE(clash->postgresCode(), u"23505"_qs);

        blockingWait(m_client->remove(u"products"_qs, {{u"id"_qs, u"eq."_qs + Uuid::lower(id)}}));
        QVERIFY(blockingWait(m_client->select(u"products"_qs, {})).isEmpty());
    }

    void requestsWithAnExpiredTokenShareOneRefresh()
    {
        signIn();
        const QString oldToken = m_client->session()->accessToken;
        m_clock->advance(2h);
        // Eager tasks: both are waiting for a token before either is awaited.
        auto first = m_client->select(u"workspaces"_qs, {});
        auto second = m_client->select(u"products"_qs, {});
        QCOMPARE(blockingWait(std::move(first)).size(), 1);
        QCOMPARE(blockingWait(std::move(second)).size(), 0);
        QCOMPARE(refreshes(), 1);
        QVERIFY(m_client->session()->accessToken != oldToken);
        QCOMPARE(m_client->session()->expiresAt, m_clock->now().addSecs(3600));
        for (const auto &entry : m_backend->requestLog().entries()) {
            if (entry.path.startsWith(u"/rest/"))
                QCOMPARE(entry.bearer, u"user"_qs);
        }
        QCOMPARE(m_keychain->load(u"session"_qs),
                 QJsonDocument(m_client->session()->toJson()).toJson(QJsonDocument::Compact));
    }

    void tokenIsRefreshedWithSixtySecondsLeft()
    {
        signIn();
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
        m_backend->faults().failNext(u"GET /rest/v1/workspaces"_qs, 401,
                                     QJsonObject{{u"message"_qs, u"JWT expired"_qs}});
        QVERIFY(!workspaceID().isEmpty());
        QCOMPARE(refreshes(), 1);
        QCOMPARE(m_backend->requestLog().count(u"GET"_qs, u"/rest/v1/workspaces"_qs), 2);

        // Refused again after the refresh: the 401 itself, and no third request.
        m_backend->clearRequestLog();
        m_backend->faults().failTimes(u"GET /rest/v1/workspaces"_qs, 5, 401,
                                      QJsonObject{{u"message"_qs, u"JWT expired"_qs}});
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->select(u"workspaces"_qs, {})), refused));
        QCOMPARE(refused->status(), 401);
        QCOMPARE(refused->message(), u"JWT expired"_qs);
        QCOMPARE(m_backend->requestLog().count(u"GET"_qs, u"/rest/v1/workspaces"_qs), 2);
        QCOMPARE(refreshes(), 1);
        QVERIFY(m_client->session());
    }

    void unauthorizedCallIsNotRetried()
    {
        m_backend->faults().failNext(u"/auth/v1/token"_qs, 401, QJsonObject{{u"msg"_qs, u"Invalid API key"_qs}});
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->signIn(email, password)), refused));
        QCOMPARE(refused->status(), 401);
        QCOMPARE(m_backend->requestLog().count(u"POST"_qs, u"/auth/v1/token"_qs), 1);
    }

    void refreshRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("invalid grant") << 400
                                       << QJsonObject{{u"error"_qs, u"invalid_grant"_qs},
                                                      {u"error_description"_qs, u"Invalid Refresh Token"_qs}}
                                       << true;
        QTest::newRow("not found") << 400
                                   << QJsonObject{{u"code"_qs, 400},
                                                  {u"error_code"_qs, u"refresh_token_not_found"_qs},
                                                  {u"msg"_qs, u"Invalid Refresh Token: Refresh Token Not Found"_qs}}
                                   << true;
        QTest::newRow("other 400") << 400 << QJsonObject{{u"msg"_qs, u"Bad request"_qs}} << false;
        QTest::newRow("request timeout") << 408 << QJsonObject{} << false;
        QTest::newRow("rate limit") << 429 << QJsonObject{{u"msg"_qs, u"Too many requests"_qs}} << false;
        QTest::newRow("server error") << 503 << QJsonObject{} << false;
    }
    void refreshRefusals()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(bool, forgotten);
        signIn();
        m_clock->advance(2h);
        m_backend->faults().failNext(u"/auth/v1/token?grant_type=refresh_token"_qs, status, body);
        auto first = m_client->select(u"workspaces"_qs, {});
        auto second = m_client->select(u"workspaces"_qs, {});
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
        QCOMPARE(m_keychain->contains(u"session"_qs), !forgotten);
        if (!forgotten) {
            // The next request tries again, and succeeds.
            QVERIFY(!workspaceID().isEmpty());
            QCOMPARE(refreshes(), 2);
        }
    }

    void refusalRepeatedAtTheNextTwoTriesSignsOut()
    {
        signIn();
        QSignalSpy rejected(m_client.get(), &SupabaseClient::sessionRejected);
        m_clock->advance(2h);
        const QString refresh = u"/auth/v1/token?grant_type=refresh_token"_qs;
        const QJsonObject odd{{u"msg"_qs, u"Bad request"_qs}};
        // A success in between starts the count again.
        m_backend->faults().failTimes(refresh, 2, 400, odd);
        for (int i = 0; i < 2; ++i)
            QVERIFY_THROWS_EXCEPTION(SupabaseError, workspaceID());
        QVERIFY(!workspaceID().isEmpty());
        QVERIFY(m_client->session());

        m_clock->advance(2h);
        m_backend->faults().failAlways(refresh, 400, odd);
        for (int i = 0; i < 3; ++i) {
            std::optional<SupabaseError> failure;
            QVERIFY(as(errorOf(m_client->select(u"workspaces"_qs, {})), failure));
            QCOMPARE(failure->kind() == SupabaseError::Case::notSignedIn, i == 2);
        }
        QVERIFY(!m_client->session() && !m_keychain->contains(u"session"_qs));
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(refreshes(), 6);
    }

    void revokedRefreshTokenSignsOut()
    {
        signIn();
        m_backend->revokeRefreshTokens();
        m_clock->advance(2h);
        std::optional<SupabaseError> failure;
        QVERIFY(as(errorOf(m_client->select(u"workspaces"_qs, {})), failure));
        QVERIFY(failure->kind() == SupabaseError::Case::notSignedIn);
        QVERIFY(!m_client->session());
        QCOMPARE(m_backend->requestLog().count(u"GET"_qs, u"/rest/v1/workspaces"_qs), 0);
    }

    void hungRequestIsOfflineAbortIsNot()
    {
        makeClient(300ms);
        signIn();
        m_backend->faults().hangNext(u"GET /rest/v1/workspaces"_qs);
        const std::exception_ptr hung = errorOf(m_client->select(u"workspaces"_qs, {}));
        std::optional<NetworkError> timeout;
        QVERIFY(as(hung, timeout));
        QCOMPARE(timeout->code(), NetworkError::Code::timedOut);
        QVERIFY(isOffline(hung));
        QVERIFY(m_client->session()); // a time-out keeps the session

        makeClient(15s);
        m_backend->faults().hangNext(u"GET /rest/v1/workspaces"_qs);
        CancellationToken cancel;
        auto aborted = m_client->select(u"workspaces"_qs, {}, cancel);
        QTimer::singleShot(50ms, m_client.get(), [cancel] { cancel.cancel(); });
        const std::exception_ptr error = errorOf(std::move(aborted));
        std::optional<NetworkError> cancelled;
        QVERIFY(as(error, cancelled));
        QCOMPARE(cancelled->code(), NetworkError::Code::cancelled);
        QVERIFY(!isOffline(error));

        // Qt sends a request once more when a kept-alive connection closes
        // under it, so only a connection that always drops ends the call.
        m_backend->faults().dropAlways(u"GET /rest/v1/workspaces"_qs);
        QVERIFY(isOffline(errorOf(m_client->select(u"workspaces"_qs, {}))));
        m_backend->faults().clear();

        m_backend->stop();
        QVERIFY(isOffline(errorOf(m_client->select(u"workspaces"_qs, {}))));
    }

    void refreshTimingOutKeepsTheSession()
    {
        makeClient(300ms);
        signIn();
        const Session before = *m_client->session();
        m_clock->advance(2h);
        m_backend->faults().hangNext(u"/auth/v1/token?grant_type=refresh_token"_qs);
        QVERIFY(isOffline(errorOf(m_client->select(u"workspaces"_qs, {}))));
        QCOMPARE(m_client->session(), before);
        QVERIFY(!workspaceID().isEmpty());
        QCOMPARE(refreshes(), 2);
    }

    void signInTexts_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << u"signIn"_qs << u"otra-cosa-larga"_qs << 400
                                        << std::optional<QString>(u"invalid_credentials"_qs)
                                        << u"Correo o contraseña incorrectos."_qs;
        QTest::newRow("account exists")
            << u"signUp"_qs << u"contraseña-larga"_qs << 422 << std::optional<QString>(u"user_already_exists"_qs)
            << u"Ya hay una cuenta con ese correo. Entra con tu contraseña o con GitHub."_qs;
        QTest::newRow("short password") << u"signUpNew"_qs << u"corta"_qs << 422
                                        << std::optional<QString>(u"weak_password"_qs)
                                        << u"La contraseña es demasiado corta: usa al menos 8 caracteres."_qs;
    }
    void signInTexts()
    {
        QFETCH(QString, call);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, message);
        std::exception_ptr error;
        if (call == u"signIn")
            error = errorOf(m_client->signIn(email, password));
        else
            error = errorOf(m_client->signUp(call == u"signUp" ? email : u"nuevo@example.com"_qs, password));
        std::optional<SupabaseError> refused;
        QVERIFY(as(error, refused));
        QCOMPARE(refused->status(), status);
        QCOMPARE(refused->code(), code);
        QCOMPARE(refused->message(), message);
        QVERIFY(!m_client->session());
    }

    void otherRefusalsKeepTheBackendsText()
    {
        m_backend->faults().failNext(u"/auth/v1/token"_qs, 400,
                                     QJsonObject{{u"code"_qs, 400},
                                                 {u"error_code"_qs, u"email_not_confirmed"_qs},
                                                 {u"msg"_qs, u"Email not confirmed"_qs}});
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->signIn(email, password)), refused));
        QCOMPARE(refused->code(), u"email_not_confirmed"_qs);
        QCOMPARE(refused->message(), u"Email not confirmed"_qs);
    }

    void signUpWithAndWithoutASession()
    {
        QVERIFY(blockingWait(m_client->signUp(u"nueva@example.com"_qs, u"contraseña-larga"_qs)));
        QCOMPARE(m_client->session()->email, u"nueva@example.com"_qs);

        makeClient();
        blockingWait(m_client->signOut());
        m_backend->setAutoConfirm(false);
        QVERIFY(!blockingWait(m_client->signUp(u"espera@example.com"_qs, u"contraseña-larga"_qs)));
        QVERIFY(!m_client->session());
        QVERIFY(!m_keychain->contains(u"session"_qs));
    }

    void magicLinkAndCodeUsePkce()
    {
        blockingWait(m_client->sendMagicLink(email));
        const QString verifier = QString::fromUtf8(*m_keychain->load(u"pkce-verifier"_qs));
        QCOMPARE(verifier.size(), 43);
        const devbackend::Mail *mail = m_backend->latestMailTo(email);
        QVERIFY(mail && !mail->link.isEmpty() && !mail->code.isEmpty());
        QVERIFY(m_backend->requestLog().entries().last().query.contains(u"redirect_to=tavorn://auth-callback"_qs));

        // The mailed link, followed in a browser, lands on the callback with a code.
        QNetworkAccessManager browser;
        const QUrl callback = blockingWait(redirectTarget(browser, QUrl(mail->link)));
        QCOMPARE(callback.scheme(), u"tavorn"_qs);
        blockingWait(m_client->completeSignIn(callback));
        QCOMPARE(m_client->session()->email, email);
        QVERIFY(!m_keychain->contains(u"pkce-verifier"_qs));

        // The typed code works as well, and forgets any pending verifier.
        blockingWait(m_client->signOut());
        blockingWait(m_client->sendMagicLink(email));
        blockingWait(m_client->verifyEmailCode(email, m_backend->latestMailTo(email)->code));
        QCOMPARE(m_client->session()->email, email);
        QVERIFY(!m_keychain->contains(u"pkce-verifier"_qs));
    }

    void browserSignInUsesPkce()
    {
        m_backend->enableProvider(u"github"_qs, u"gh@example.com"_qs);
        QVERIFY(blockingWait(m_client->enabledProviders()).contains(u"github"_qs));

        QNetworkAccessManager browser;
        const QUrl callback = blockingWait(redirectTarget(browser, m_client->oauthURL(u"github"_qs)));
        QVERIFY2(QUrlQuery(callback).hasQueryItem(u"code"_qs) || callback.fragment().contains(u"code="),
                 qPrintable(callback.toString()));

        // A verifier that does not match the challenge is refused, and kept.
        m_keychain->save(SupabaseClient::randomVerifier().toUtf8(), u"pkce-verifier"_qs);
        QVERIFY(errorOf(m_client->completeSignIn(callback)));
        QVERIFY(!m_client->session());
        QVERIFY(m_keychain->contains(u"pkce-verifier"_qs));

        const QUrl again = blockingWait(redirectTarget(browser, m_client->oauthURL(u"github"_qs)));
        blockingWait(m_client->completeSignIn(again));
        QCOMPARE(m_client->session()->email, u"gh@example.com"_qs);
    }

    void appleIdentityTokenSignsIn()
    {
        m_backend->enableProvider(u"apple"_qs, u"apple@example.com"_qs);
        const QString nonce = AppleSignIn::newNonce();
        const QString idToken = m_backend->issueIdToken(u"apple"_qs, u"apple@example.com"_qs, nonce);
        blockingWait(m_client->signInWithApple(idToken, nonce));
        QCOMPARE(m_client->session()->email, u"apple@example.com"_qs);
    }

    void signOutForgetsTheSession()
    {
        signIn();
        m_keychain->save("v", u"pkce-verifier"_qs);
        blockingWait(m_client->signOut());
        QVERIFY(!m_client->session());
        QVERIFY(!m_keychain->contains(u"session"_qs));
        QVERIFY(m_keychain->contains(u"pkce-verifier"_qs));
        QCOMPARE(m_backend->requestLog().entries().last().path, u"/auth/v1/logout"_qs);
        QCOMPARE(m_backend->requestLog().entries().last().bearer, u"user"_qs);
    }

    void uploadStoresAndReturnsThePublicAddress()
    {
        signIn();
        const QString path = workspaceID() + u"/"_qs + Uuid::lower(QUuid::createUuid()) + u"/r.png"_qs;
        const QUrl address = blockingWait(m_client->upload(u"page-images"_qs, path, pngBytes(), u"image/png"_qs));
        QCOMPARE(address.toString(),
                 m_backend->baseUrl().toString() + u"/storage/v1/object/public/page-images/"_qs + path);
        QCOMPARE(m_backend->requestLog().count(u"POST"_qs, u"/storage/v1/object/page-images/"_qs + path), 1);
        QNetworkAccessManager browser;
        QCOMPARE(blockingWait(download(browser, address)), pngBytes());
    }

    void uploadRefusalsSendNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("contentType");
        QTest::newRow("step up") << u"w/../r.png"_qs << pngBytes() << u"image/png"_qs;
        QTest::newRow("dots inside a part") << u"w/p/..r.png"_qs << pngBytes() << u"image/png"_qs;
        QTest::newRow("empty part") << u"w//r.png"_qs << pngBytes() << u"image/png"_qs;
        QTest::newRow("backslash") << u"w/p\\r.png"_qs << pngBytes() << u"image/png"_qs;
        QTest::newRow("not a picture") << u"w/p/r.png"_qs << QByteArray("<svg onload=alert(1)>") << u"image/png"_qs;
        QTest::newRow("svg claimed") << u"w/p/r.svg"_qs << pngBytes() << u"image/svg+xml"_qs;
        QTest::newRow("type differs from bytes") << u"w/p/r.gif"_qs << pngBytes() << u"image/gif"_qs;
        QTest::newRow("extension differs") << u"w/p/r.jpg"_qs << pngBytes() << u"image/png"_qs;
        QTest::newRow("no extension") << u"w/p/r"_qs << pngBytes() << u"image/png"_qs;
    }
    void uploadRefusalsSendNothing()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, contentType);
        signIn();
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->upload(u"page-images"_qs, path, bytes, contentType)), refused));
        QCOMPARE(refused->status(), 400);
        QVERIFY(m_backend->requestLog().entries().isEmpty());
    }

    void storageRefusalIsReported()
    {
        signIn();
        const QString path = workspaceID() + u"/p/same.png"_qs;
        blockingWait(m_client->upload(u"page-images"_qs, path, pngBytes(), u"image/png"_qs));
        std::optional<SupabaseError> refused;
        QVERIFY(as(errorOf(m_client->upload(u"page-images"_qs, path, pngBytes(), u"image/png"_qs)), refused));
        QVERIFY(refused->status() >= 400);
        QVERIFY(!refused->message().isEmpty());
    }
};

TAVORN_TEST_MAIN(SupabaseClientTest)
#include "tst_supabaseclient.moc"
