/*
 * Signs in to a DevBackend over HTTP in the ways it offers (password, mailed link or code,
 * provider, identity token) and checks how the sessions are renewed, expire and end. Each test
 * gets a backend of its own from init() and loses it in cleanup(), so the same addresses can be
 * signed up again and again. A typical test obtains a secret by one route, from an answer, a mail
 * or a redirect, spends it on another, and then checks the status and the error code, often for a
 * second use too. What a client could not do, such as reading the mail, expiring tokens or
 * enabling a provider, goes straight to the backend object.
 */
#include "TavornTest.h"

#include "BackendCall.h"
#include "Credentials.h"
#include "DevBackend.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

using namespace tavorn::devbackend;
using namespace tavorn::devbackend::test;

namespace {

// The same text as the default in BackendCall::signUp(). Its ñ takes two bytes in UTF-8, so the
// sign-ins also cover a password outside ASCII.
const QString password = u"contraseña-larga"_s;

// Serves both sign-up and password sign-in, which take the same two fields.
QJsonObject credentials(const QString &email, const QString &secret = password)
{
    return QJsonObject{{"email", email}, {"password", secret}};
}

// What the app sends: 32 random bytes in base64url, and its S256 hash.
struct Pkce
{
    // The order of these two members matters: they are initialised as declared, and the challenge
    // is computed from the verifier. Each Pkce object is a new random pair, so a verifier from one
    // never fits the challenge of another.
    QString verifier = Credentials::randomToken(32);
    QString challenge = Credentials::pkceChallenge(verifier);
};

QString queryValue(const QString &url, const QString &name)
{
    const QString part = url.section(QLatin1Char('?'), 1).section(QLatin1Char('#'), 0, 0);
    return QUrlQuery(part).queryItemValue(name, QUrl::FullyDecoded);
}

// The same for parameters after '#', where a redirect carries a session's tokens when no PKCE
// challenge was sent.
QString fragmentValue(const QString &url, const QString &name)
{
    return QUrlQuery(url.section(QLatin1Char('#'), 1)).queryItemValue(name, QUrl::FullyDecoded);
}

// The link of the newest mail, as a path and query on the backend.
QString linkPath(const DevBackend &backend, const QString &email)
{
    // Cuts the base address off by its length, since BackendCall puts it in front again; this
    // relies on the link starting with exactly that address. Without a mail the path is empty.
    const Mail *mail = backend.latestMailTo(email);
    return mail ? mail->link.mid(backend.baseUrl().toString().size()) : QString();
}

} // namespace

// QObject has to come first among the bases for moc. The backend and the calls come from
// PerTestBackend, whose members are rebuilt for each test.
class AuthTest : public QObject, private PerTestBackend
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test skips the test function, so the tests use m_call and
    // m_backend without checking them.
    void init() { QVERIFY(startBackend()); }

    void cleanup() { stopBackend(); }

    void signUpThenSignInWithPassword()
    {
        // The capitals are deliberate: the account is expected under the lower-case address, which
        // the sign-in below then uses.
        const Answer signUp = m_call->post("/auth/v1/signup", credentials("Ana@Example.com"));
        QCOMPARE(signUp.status, 200);
        const QJsonObject session = signUp.object();
        QCOMPARE(session.value("user").toObject().value("email").toString(), "ana@example.com");
        QCOMPARE(session.value("expires_in").toInt(), 3600);
        QVERIFY(!session.value("refresh_token").toString().isEmpty());

        const Answer signIn = m_call->post("/auth/v1/token?grant_type=password", credentials("ana@example.com"));
        QCOMPARE(signIn.status, 200);
        const QString token = signIn.object().value("access_token").toString();
        QCOMPARE(token.size(), 43);
        // A second sign-in opens a session with a token of its own, but for the same user id.
        QVERIFY(token != session.value("access_token").toString());
        QCOMPARE(signIn.object().value("user").toObject().value("id"), session.value("user").toObject().value("id"));

        // Every account starts with its own workspace.
        const Answer workspaces = m_call->get("/rest/v1/workspaces?select=id,name,plan", token);
        QCOMPARE(workspaces.status, 200);
        QCOMPARE(workspaces.array().size(), 1);
    }

    void refusedSignIns_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        // A wrong password and an unknown address get the same status and code, so the answer does
        // not tell whether an account exists.
        QTest::newRow("wrong password") << "/auth/v1/token?grant_type=password"
                                        << "ana@example.com"
                                        << "otra-cosa-1" << 400 << "invalid_credentials";
        QTest::newRow("unknown e-mail") << "/auth/v1/token?grant_type=password"
                                        << "nadie@example.com" << password << 400 << "invalid_credentials";
        QTest::newRow("taken e-mail") << "/auth/v1/signup"
                                      << "ana@example.com" << password << 422 << "user_already_exists";
        // Uses an address nobody has taken, so that only the seven-character password can be the
        // reason for the refusal.
        QTest::newRow("short password") << "/auth/v1/signup"
                                        << "luis@example.com"
                                        << "1234567" << 422 << "weak_password";
        QTest::newRow("not an e-mail") << "/auth/v1/signup"
                                       << "luis" << password << 400 << "validation_failed";
    }

    void refusedSignIns()
    {
        QFETCH(QString, path);
        QFETCH(QString, email);
        QFETCH(QString, secret);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        // Made on the backend directly. The wrong-password and taken-address rows need this
        // account; the others use addresses that have none.
        QVERIFY(m_backend->createUser("ana@example.com", password));
        const Answer answer = m_call->post(path, credentials(email, secret));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.object().value("error_code").toString(), errorCode);
        // An error body repeats the HTTP status as a number in `code` and names the reason in
        // `error_code`.
        QCOMPARE(answer.object().value("code").toInt(), status);
        QVERIFY(!answer.object().value("msg").toString().isEmpty());
        QVERIFY(!answer.object().contains("access_token"));
    }

    void magicLinkWithPkce()
    {
        const Pkce pkce;
        // 32 bytes in base64url without padding take 43 characters: 10 groups of 3 bytes give 40,
        // and the last 2 bytes give 3. A SHA-256 hash is 32 bytes as well, so the challenge has
        // the same length.
        QCOMPARE(pkce.verifier.size(), 43);
        QCOMPARE(pkce.challenge.size(), 43);
        const QJsonObject request{{"email", "eva@example.com"},
                                  {"create_user", true},
                                  {"code_challenge", pkce.challenge},
                                  {"code_challenge_method", "s256"}};
        // The redirect target is encoded by hand because send() appends the path as written:
        // %3A%2F%2F stands for "://".
        QCOMPARE(m_call->post("/auth/v1/otp?redirect_to=tavorn%3A%2F%2Fauth-callback", request).status, 200);

        const Mail *mail = m_backend->latestMailTo("eva@example.com");
        QVERIFY(mail);
        // One mail carries both ways in, a six-digit code and a link, and the outbox file has to
        // show the same two.
        QVERIFY(QRegularExpression("^\\d{6}$").match(mail->code).hasMatch());
        QFile file(m_backend->outboxFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QVERIFY(written.contains(mail->code));
        QVERIFY(written.contains(mail->link));

        // The browser follows the link and lands on the app with a code.
        const Answer followed = m_call->send("GET", linkPath(*m_backend, "eva@example.com"), {}, {{"apikey", ""}});
        // A browser has no public key, so the request replaces the default `apikey` with an empty
        // one; headers given to send() are set after the defaults. BackendCall does not follow
        // redirects, which leaves the Location header to be read here.
        QCOMPARE(followed.status, 303);
        const QString location = QString::fromUtf8(followed.header("Location"));
        QVERIFY2(location.startsWith("tavorn://auth-callback?code="), qPrintable(location));
        const QString code = queryValue(location, "code");

        // The verifier comes from a new pair, so its hash cannot match the challenge sent with the
        // mail request.
        const Answer wrongVerifier = m_call->post("/auth/v1/token?grant_type=pkce",
                                                  QJsonObject{{"auth_code", code}, {"code_verifier", Pkce().verifier}});
        QCOMPARE(wrongVerifier.status, 400);
        QCOMPARE(wrongVerifier.object().value("error_code").toString(), "bad_code_verifier");

        // A refused exchange spends the code: the app starts over.
        const Answer reused = m_call->post("/auth/v1/token?grant_type=pkce",
                                           QJsonObject{{"auth_code", code}, {"code_verifier", pkce.verifier}});
        // This time the verifier is the right one. The answer is 404 and no longer 400 because the
        // code itself is gone, not because the proof fails.
        QCOMPARE(reused.status, 404);
        QCOMPARE(reused.object().value("error_code").toString(), "flow_state_not_found");
        QVERIFY(m_backend->latestMailTo("eva@example.com"));
    }

    void pkceExchangeSignsIn()
    {
        const Pkce pkce;
        const QJsonObject request{{"email", "eva@example.com"},
                                  {"create_user", true},
                                  {"code_challenge", pkce.challenge},
                                  {"code_challenge_method", "s256"}};
        QCOMPARE(m_call->post("/auth/v1/otp?redirect_to=tavorn%3A%2F%2Fauth-callback", request).status, 200);
        const Answer followed = m_call->send("GET", linkPath(*m_backend, "eva@example.com"));
        const QString code = queryValue(QString::fromUtf8(followed.header("Location")), "code");
        const Answer exchanged = m_call->post("/auth/v1/token?grant_type=pkce",
                                              QJsonObject{{"auth_code", code}, {"code_verifier", pkce.verifier}});
        QCOMPARE(exchanged.status, 200);
        QCOMPARE(exchanged.object().value("user").toObject().value("email").toString(), "eva@example.com");
        // Nobody signed up as eva: the mail request with `create_user` made the account, and it
        // has its workspace like one made by sign-up.
        QCOMPARE(m_call->get("/rest/v1/workspaces", exchanged.object().value("access_token").toString()).array().size(),
                 1);

        // The link works once.
        const Answer again = m_call->send("GET", linkPath(*m_backend, "eva@example.com"));
        // No newer mail was requested, so linkPath() gives the same link as before. Its status is
        // 303 again, as for a link that works; only the error in the Location tells them apart.
        QCOMPARE(again.status, 303);
        QVERIFY(QString::fromUtf8(again.header("Location")).contains("error_code=otp_expired"));
    }

    void emailCodeSignsIn()
    {
        // The account exists beforehand, so `create_user` on the next request must neither fail
        // nor get in the way of signing in.
        QVERIFY(m_backend->createUser("eva@example.com", password));
        QCOMPARE(m_call->post("/auth/v1/otp", QJsonObject{{"email", "eva@example.com"}, {"create_user", true}}).status,
                 200);
        const QString code = m_backend->latestMailTo("eva@example.com")->code;
        // Makes sure the wrong code really is wrong: "000000" serves unless that happens to be the
        // mailed code, and then "111111" does.
        const QString wrong = code == "000000" ? "111111" : "000000";

        const Answer refused = m_call->post(
            "/auth/v1/verify", QJsonObject{{"type", "email"}, {"email", "eva@example.com"}, {"token", wrong}});
        // One wrong guess is refused but leaves the mailed code usable, as the next request shows.
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.object().value("error_code").toString(), "otp_expired");

        const Answer accepted = m_call->post(
            "/auth/v1/verify", QJsonObject{{"type", "email"}, {"email", "eva@example.com"}, {"token", code}});
        QCOMPARE(accepted.status, 200);
        QVERIFY(!accepted.object().value("access_token").toString().isEmpty());
        const Answer reused = m_call->post(
            "/auth/v1/verify", QJsonObject{{"type", "email"}, {"email", "eva@example.com"}, {"token", code}});
        // A code that has signed in once is spent and answers like a wrong one.
        QCOMPARE(reused.status, 403);
    }

    void guessingTheCodeEndsIt()
    {
        QCOMPARE(m_call->post("/auth/v1/otp", QJsonObject{{"email", "eva@example.com"}, {"create_user", true}}).status,
                 200);
        const QString code = m_backend->latestMailTo("eva@example.com")->code;
        const QString wrong = code == "000000" ? "111111" : "000000";
        // Five wrong guesses, whose answers do not matter here. After them even the right code is
        // refused, while emailCodeSignsIn() shows that it survives a single one.
        for (int attempt = 0; attempt < 5; ++attempt)
            m_call->post("/auth/v1/verify",
                         QJsonObject{{"type", "email"}, {"email", "eva@example.com"}, {"token", wrong}});
        const Answer late = m_call->post("/auth/v1/verify",
                                         QJsonObject{{"type", "email"}, {"email", "eva@example.com"}, {"token", code}});
        QCOMPARE(late.status, 403);
    }

    void refreshRotatesTheToken()
    {
        const QJsonObject session = m_call->post("/auth/v1/signup", credentials("ana@example.com")).object();
        const QString first = session.value("refresh_token").toString();
        // Refreshing spends the token that was sent: the answer brings a different refresh token
        // and an access token that works at once.
        const Answer refreshed
            = m_call->post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", first}});
        QCOMPARE(refreshed.status, 200);
        QVERIFY(refreshed.object().value("refresh_token").toString() != first);
        QCOMPARE(m_call->get("/rest/v1/workspaces", refreshed.object().value("access_token").toString()).status, 200);

        const Answer reused
            = m_call->post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", first}});
        QCOMPARE(reused.status, 400);
        // A spent token and one that never existed both get 400 but different error codes, so the
        // backend has to remember the tokens it has replaced.
        QCOMPARE(reused.object().value("error_code").toString(), "refresh_token_already_used");
        const Answer unknown
            = m_call->post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", "nada"}});
        QCOMPARE(unknown.status, 400);
        QCOMPARE(unknown.object().value("error_code").toString(), "refresh_token_not_found");
    }

    void expiredAccessTokenIsRefused()
    {
        const QJsonObject session = m_call->post("/auth/v1/signup", credentials("ana@example.com")).object();
        // Ends the access tokens only. The refresh token of the same session still works further
        // down, which is how a client recovers from the 401.
        m_backend->expireAccessTokens();
        const Answer expired = m_call->get("/rest/v1/workspaces", session.value("access_token").toString());
        QCOMPARE(expired.status, 401);
        QCOMPARE(expired.object().value("message").toString(), "JWT expired");
        // The log's last entry is the request just refused. It records the state of the bearer as
        // a word, not the token.
        QCOMPARE(m_backend->requestLog().entries().last().bearer, "expired");

        // Set before the refresh, since the new lifetime shows in the token issued next: 120
        // seconds where a plain sign-up answers 3600.
        m_backend->setAccessTokenLifetime(120);
        const Answer refreshed = m_call->post("/auth/v1/token?grant_type=refresh_token",
                                              QJsonObject{{"refresh_token", session.value("refresh_token")}});
        QCOMPARE(refreshed.object().value("expires_in").toInt(), 120);
        QCOMPARE(m_call->get("/rest/v1/workspaces", refreshed.object().value("access_token").toString()).status, 200);
    }

    void publicKeyIsChecked_data()
    {
        QTest::addColumn<QByteArray>("apikey");
        QTest::addColumn<QString>("message");
        // A missing key and a wrong one share the status 401, so the message column is what
        // separates the two rows.
        QTest::newRow("missing") << QByteArray() << "No API key found in request";
        QTest::newRow("wrong") << QByteArray("otra-clave") << "Invalid API key";
    }

    void publicKeyIsChecked()
    {
        QFETCH(QByteArray, apikey);
        QFETCH(QString, message);
        // Tries one path for accounts and one for rows, as both have to check the key. Only
        // `apikey` is replaced: the bearer still carries the valid public key, which must not be
        // enough.
        for (const QString &path : {u"/auth/v1/signup"_s, u"/rest/v1/pages"_s}) {
            const Answer answer = m_call->send("POST", path, QJsonDocument(credentials("ana@example.com")).toJson(),
                                               {{"apikey", apikey}});
            QCOMPARE(answer.status, 401);
            QCOMPARE(answer.object().value("message").toString(), message);
        }
        // The body was a valid sign-up, and an account brings a workspace with it. An empty table
        // therefore shows that the refusal came before anything was written.
        QVERIFY(m_backend->allRows("workspaces").isEmpty());
    }

    void signOutEndsTheSession()
    {
        const QJsonObject session = m_call->post("/auth/v1/signup", credentials("ana@example.com")).object();
        const QString token = session.value("access_token").toString();
        // Signing out needs only the bearer token and answers 204 with no body. Both halves of the
        // session end: the access token gets 401 and the refresh token 400.
        QCOMPARE(m_call->send("POST", "/auth/v1/logout", {}, {}, token).status, 204);
        QCOMPARE(m_call->get("/rest/v1/workspaces", token).status, 401);
        const Answer refresh = m_call->post("/auth/v1/token?grant_type=refresh_token",
                                            QJsonObject{{"refresh_token", session.value("refresh_token")}});
        QCOMPARE(refresh.status, 400);
    }

    // Page writes in a row look their token up once; a sign-out or an expiry
    // between two of them still refuses the next one.
    void aSessionEndsForPageWritesAtOnce()
    {
        const QString ana = m_call->signUp("ana@example.com");
        const QString product = m_call->createProduct(ana, "de-ana");
        // This write has to succeed first: it is what makes the backend look the token up, so that
        // the next write could wrongly rely on that result. Each write uses a new page id, which
        // leaves the ended session as the only reason for a refusal.
        QCOMPARE(m_call->syncPage(syncPageParams(newID(), product), ana).status, 200);
        QCOMPARE(m_call->send("POST", "/auth/v1/logout", {}, {}, ana).status, 204);
        QCOMPARE(m_call->syncPage(syncPageParams(newID(), product), ana).status, 401);

        // A second account, because Ana's session is already over. It repeats the steps with an
        // expiry in place of the sign-out.
        const QString luis = m_call->signUp("luis@example.com");
        const QString his = m_call->createProduct(luis, "de-luis");
        QCOMPARE(m_call->syncPage(syncPageParams(newID(), his), luis).status, 200);
        m_backend->expireAccessTokens();
        const Answer expired = m_call->syncPage(syncPageParams(newID(), his), luis);
        QCOMPARE(expired.status, 401);
        QCOMPARE(expired.object().value("message").toString(), "JWT expired");
    }

    void browserSignInWithProvider()
    {
        // The challenge travels in the authorize address and the verifier is shown only at the
        // exchange, as with the mailed link.
        const Pkce pkce;
        const QString authorize
            = "/auth/v1/authorize?provider=github&redirect_to=tavorn%3A%2F%2Fauth-callback&code_challenge="
            + pkce.challenge + "&code_challenge_method=s256";
        QCOMPARE(m_call->get("/auth/v1/settings").object().value("external").toObject().value("github").toBool(),
                 false);
        // Providers are off until enabled, and the same address that is refused here redirects
        // after enableProvider().
        QCOMPARE(m_call->send("GET", authorize, {}, {{"apikey", ""}}).status, 400);

        m_backend->enableProvider("github", "gh@example.com");
        QCOMPARE(m_call->get("/auth/v1/settings").object().value("external").toObject().value("github").toBool(), true);
        const Answer redirected = m_call->send("GET", authorize, {}, {{"apikey", ""}});
        // The backend plays the provider too: it redirects straight back with a code, and the
        // account is the address given to enableProvider(). The status is 302 here, while a mailed
        // link answers 303.
        QCOMPARE(redirected.status, 302);
        const QString code = queryValue(QString::fromUtf8(redirected.header("Location")), "code");
        const Answer exchanged = m_call->post("/auth/v1/token?grant_type=pkce",
                                              QJsonObject{{"auth_code", code}, {"code_verifier", pkce.verifier}});
        QCOMPARE(exchanged.status, 200);
        QCOMPARE(exchanged.object().value("user").toObject().value("email").toString(), "gh@example.com");
    }

    void redirectsOnlyToTheAppOrLoopback()
    {
        m_backend->enableProvider("github", "gh@example.com");
        const Answer answer = m_call->send(
            "GET",
            "/auth/v1/authorize?provider=github&redirect_to=https%3A%2F%2Fevil.example%2Fx&code_challenge="
                + Pkce().challenge + "&code_challenge_method=s256");
        // A foreign target is not answered with an error: the redirect goes to the app's own
        // address instead, and the code with it.
        QVERIFY(QString::fromUtf8(answer.header("Location")).startsWith("tavorn://auth-callback?code="));
    }

    void identityTokenNeedsItsNonce()
    {
        m_backend->enableProvider("apple");
        // The nonce is tied to the token when it is issued, and the exchange has to present the
        // same one.
        const QString token = m_backend->issueIdToken("apple", "manzana@example.com", "nonce-bueno");
        const Answer wrong = m_call->post("/auth/v1/token?grant_type=id_token",
                                          QJsonObject{{"provider", "apple"}, {"id_token", token}, {"nonce", "otro"}});
        QCOMPARE(wrong.status, 400);
        // Issues a new token for the second try, so the result depends on the nonce alone and not
        // on whether the refused attempt spent the first token.
        const QString second = m_backend->issueIdToken("apple", "manzana@example.com", "nonce-bueno");
        const Answer right
            = m_call->post("/auth/v1/token?grant_type=id_token",
                           QJsonObject{{"provider", "apple"}, {"id_token", second}, {"nonce", "nonce-bueno"}});
        QCOMPARE(right.status, 200);
    }

    void confirmationMailWhenNotAutoConfirmed()
    {
        m_backend->setAutoConfirm(false);
        const Answer signUp = m_call->post("/auth/v1/signup", credentials("luz@example.com"));
        QCOMPARE(signUp.status, 200);
        // Without automatic confirmation a sign-up answers the bare user, with `email` at the top
        // level, and no session; otherwise the user sits inside the session under `user`.
        QVERIFY(!signUp.object().contains("access_token"));
        QCOMPARE(signUp.object().value("email").toString(), "luz@example.com");
        // The password is right, so only the missing confirmation can refuse this sign-in. The
        // same request succeeds after the link has been followed.
        const Answer early = m_call->post("/auth/v1/token?grant_type=password", credentials("luz@example.com"));
        QCOMPARE(early.object().value("error_code").toString(), "email_not_confirmed");

        const Answer confirmed = m_call->send("GET", linkPath(*m_backend, "luz@example.com"));
        QCOMPARE(confirmed.status, 303);
        // The sign-up sent no PKCE challenge, so the link hands over the session itself, after
        // '#', and not a code to exchange.
        QVERIFY(!fragmentValue(QString::fromUtf8(confirmed.header("Location")), "access_token").isEmpty());
        QCOMPARE(m_call->post("/auth/v1/token?grant_type=password", credentials("luz@example.com")).status, 200);
    }

    void noSecretIsStoredOrLoggedInTheClear()
    {
        // A password that no other test uses, so a match in a file can only come from this
        // sign-up.
        const QString secretPassword = u"una-clave-muy-secreta"_s;
        const QJsonObject session
            = m_call->post("/auth/v1/signup", credentials("ana@example.com", secretPassword)).object();
        m_call->post("/auth/v1/otp", QJsonObject{{"email", "ana@example.com"}});
        const QString code = m_backend->latestMailTo("ana@example.com")->code;
        // The code and then the link are both used before anything is inspected, so that the files
        // and the log have had every chance to pick up a secret.
        m_call->post("/auth/v1/verify", QJsonObject{{"type", "email"}, {"email", "ana@example.com"}, {"token", code}});
        m_call->send("GET", linkPath(*m_backend, "ana@example.com"));

        const QList<QByteArray> secrets{secretPassword.toUtf8(), session.value("access_token").toString().toUtf8(),
                                        session.value("refresh_token").toString().toUtf8()};
        QDirIterator files(m_backend->dataDir(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The outbox is meant to hold codes and links in readable form, as the magic link test
            // checks, so it is left out of the search.
            if (path == m_backend->outboxFile())
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            for (const QByteArray &secret : secrets)
                QVERIFY2(!bytes.contains(secret), qPrintable(path));
        }
        for (const LoggedRequest &entry : m_backend->requestLog().entries()) {
            // The mailed code is looked for in the logged queries only, not in the files; the
            // password and the two session tokens are looked for in both.
            QVERIFY(!entry.query.contains(code));
            for (const QByteArray &secret : secrets)
                QVERIFY(!entry.query.contains(QString::fromUtf8(secret)));
        }
    }
};

TAVORN_TEST_MAIN(AuthTest)
#include "tst_auth.moc"
