/*
 * Checks the parts of sign-in that need no backend: the PKCE verifier and challenge, the browser
 * address, refused callbacks, signing out offline, and the Apple helpers. The slots that need a
 * client give it a MemoryKeychain and an address where nothing answers, then read the outcome from
 * the keychain and from the error thrown. The keychain is the state that links the calls: oauthURL
 * stores a verifier there, completeSignIn needs it, and a stored session must be in place before
 * the client is created. The slots share no fixture, so they can run in any order.
 */
#include "TavornTest.h"

#include "BlockingWait.h"
#include "backend/AppleSignIn.h"
#include "backend/SupabaseClient.h"
#include "backend/SupabaseError.h"
#include "platform/MemoryKeychain.h"
#include "platform/NetworkError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

using namespace tavorn;
using tavorn::test::blockingWait;

// Lets an optional string be a column of the test table, so that a row can expect an error without
// a code.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// 32 bytes are 256 bits, and at 6 bits a character that makes 43 characters of URL-safe base64
// once the padding is dropped.
const QRegularExpression base64Url43(u"^[A-Za-z0-9_-]{43}$"_s);

// Nothing listens on the discard port: a call that wrongly sent a request
// would fail with a NetworkError instead of the refusal the test expects.
std::unique_ptr<SupabaseClient> unreachableClient(Keychain &keychain)
{
    // The caller keeps the keychain and must declare it before the client, so that it is destroyed
    // after the client.
    return SupabaseClient::create(Configuration(QJsonObject{{Configuration::supabaseURLKey, u"http://127.0.0.1:9"_s},
                                                            {Configuration::supabaseAnonKeyKey, u"anon"_s}}),
                                  keychain);
}

} // namespace

class SignInTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verifierAndChallenge()
    {
        // The set drops duplicates, so a final size of 200 means that no verifier came up twice.
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString verifier = SupabaseClient::randomVerifier();
            QVERIFY2(base64Url43.match(verifier).hasMatch(), qPrintable(verifier));
            // The challenge has the same shape as the verifier because a SHA-256 digest is also 32
            // bytes long.
            QVERIFY(base64Url43.match(SupabaseClient::codeChallenge(verifier)).hasMatch());
            seen.insert(verifier);
        }
        QCOMPARE(seen.size(), 200);
        // Checked against: printf %s VERIFIER | openssl dgst -sha256 -binary | base64, made URL-safe.
        QCOMPARE(SupabaseClient::codeChallenge(u"dBjftJeZ4CVP-mJ92K1qfb9pmdxoWzbCu4uh5bu6sFI"_s),
                 u"ImMmoS-pg2Y6ufo8A2qWkIYMtr9rE75ZlSePJXZtvkE"_s);
    }

    void browserAddressCarriesAFreshChallenge()
    {
        MemoryKeychain keychain;
        auto client = unreachableClient(keychain);
        const QUrl first = client->oauthURL(u"github"_s);
        // This has to be read before the second oauthURL call, which replaces the stored verifier.
        const QByteArray storedFirst = *keychain.load(u"pkce-verifier"_s);
        const QUrl second = client->oauthURL(u"github"_s);
        const QString verifier = QString::fromUtf8(*keychain.load(u"pkce-verifier"_s));
        QVERIFY(storedFirst != verifier.toUtf8());

        QCOMPARE(second.path(), u"/auth/v1/authorize"_s);
        const QUrlQuery query(second);
        // The list keeps the order of the address, so this pins the order of the parameters as
        // well as their values. The challenge is worked out from the verifier now in the keychain,
        // which ties the address to what completeSignIn will read later.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
                 (QList<std::pair<QString, QString>>{{u"provider"_s, u"github"_s},
                                                     {u"redirect_to"_s, SupabaseClient::redirectURL()},
                                                     {u"code_challenge"_s, SupabaseClient::codeChallenge(verifier)},
                                                     {u"code_challenge_method"_s, u"s256"_s}}));
        // The redirect is itself an address: its ":" and "/" travel encoded.
        QVERIFY(second.toEncoded().contains("redirect_to=tavorn%3A%2F%2F"));
        // Provider and redirect are equal in both addresses, so the difference comes from the
        // challenge.
        QVERIFY(first != second);
    }

    void callbackRefusalsSendNothing_data()
    {
        QTest::addColumn<QString>("callback");
        QTest::addColumn<bool>("verifierStored");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("message");
        const QString provider = u"No se pudo terminar de entrar con el proveedor. Inténtalo otra vez en un momento."_s;
        // The error sits after "#" and is form-encoded: "+" stands for a space and "%3A" for a
        // colon. This description gets a code and a Spanish text of its own in place of the
        // provider's words.
        QTest::newRow("provider exchange failed, in the fragment")
            << u"tavorn://auth-callback#error=server_error&error_description=Unable+to+exchange+external+code%3A+abc"_s
            << true << std::optional<QString>(u"oauth_exchange"_s) << provider;
        // A description without a text of its own is shown as it came, with each "+" turned into a
        // space, and carries no code.
        QTest::newRow("other description, in the query")
            << u"tavorn://auth-callback?error=access_denied&error_description=Email+link+is+invalid+or+has+expired"_s
            << true << std::optional<QString>() << u"Email link is invalid or has expired"_s;
        QTest::newRow("description wins over a code") << u"tavorn://auth-callback?code=abc&error_description=Denied"_s
                                                      << true << std::optional<QString>() << u"Denied"_s;
        // The first error_description has no value, and the second is not used in its place, so
        // the general text for a bad link is expected rather than "later".
        QTest::newRow("description without value is skipped")
            << u"tavorn://auth-callback?error_description&error_description=later"_s << true << std::optional<QString>()
            << u"El enlace no es válido."_s;
        QTest::newRow("neither code nor description")
            << u"tavorn://auth-callback?state=x"_s << true << std::optional<QString>() << u"El enlace no es válido."_s;
        // An empty code counts as no code, even though a verifier is stored.
        QTest::newRow("empty code") << u"tavorn://auth-callback?code="_s << true << std::optional<QString>()
                                    << u"El enlace no es válido."_s;
        // The code is usable but no verifier is stored, as happens when the link was requested on
        // another device. The exchange needs both.
        QTest::newRow("link requested elsewhere")
            << u"tavorn://auth-callback?code=abc"_s << false << std::optional<QString>()
            << u"Pide el enlace desde esta app y ábrelo en este ordenador."_s;
        // Getting the missing-verifier text, and not the one for a bad link, shows that the code
        // was found in the fragment.
        QTest::newRow("code in the fragment, link requested elsewhere")
            << u"tavorn://auth-callback#code=abc"_s << false << std::optional<QString>()
            << u"Pide el enlace desde esta app y ábrelo en este ordenador."_s;
    }
    void callbackRefusalsSendNothing()
    {
        QFETCH(QString, callback);
        QFETCH(bool, verifierStored);
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, message);
        MemoryKeychain keychain;
        if (verifierStored)
            keychain.save("stored-verifier", u"pkce-verifier"_s);
        auto client = unreachableClient(keychain);
        try {
            // blockingWait rethrows what the task threw, so a refusal arrives in the handler
            // below.
            blockingWait(client->completeSignIn(QUrl(callback)));
            QFAIL("the callback was accepted");
        } catch (const SupabaseError &error) {
            QCOMPARE(error.status(), 400);
            QCOMPARE(error.code(), code);
            QCOMPARE(error.message(), message);
        }
        // A refusal leaves the verifier as it was, so a good callback that comes later can still
        // be completed.
        QCOMPARE(keychain.contains(u"pkce-verifier"_s), verifierStored);
    }

    void signOutWithoutConnectionStillSignsOut()
    {
        MemoryKeychain keychain;
        const Session session{u"a"_s, u"r"_s, QDateTime::currentDateTimeUtc().addSecs(3600), QUuid::createUuid(),
                              u"ana@example.com"_s};
        // The session is stored before the client exists, because the client picks it up when it
        // is created. Its expiry is an hour ahead, so no refresh is due.
        keychain.save(QJsonDocument(session.toJson()).toJson(), u"session"_s);
        keychain.save("v", u"pkce-verifier"_s);
        auto client = unreachableClient(keychain);
        QVERIFY(client->session());
        // The logout request cannot get through, yet the call must end without throwing and still
        // clear the session from memory and keychain.
        blockingWait(client->signOut());
        QVERIFY(!client->session());
        QVERIFY(!keychain.contains(u"session"_s));
        // The verifier belongs to a sign-in that may still be open in the browser, so signing out
        // leaves it alone.
        QVERIFY(keychain.contains(u"pkce-verifier"_s));
        // With no answer from the backend the list of providers is empty; the call does not throw.
        QVERIFY(blockingWait(client->enabledProviders()).isEmpty());
    }

    void appleSignInPieces()
    {
        // The expected value is the well-known SHA-256 test vector for "abc", in lower-case hex.
        QCOMPARE(AppleSignIn::hashed(u"abc"_s), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
        // "ñ" takes two bytes in UTF-8, but the digest is still 32 bytes, so 64 hex digits.
        QCOMPARE(AppleSignIn::hashed(u"ñ"_s).size(), 64);
        for (int i = 0; i < 50; ++i)
            QVERIFY(base64Url43.match(AppleSignIn::newNonce()).hasMatch());

        // This desktop carries no entitlement: no Apple button.
        QVERIFY(!AppleSignIn::isAvailable());
        // Of the values tried here, only an array holding a string counts as the entitlement. An
        // empty array, an array with a number, a bare string and no value at all do not.
        QVERIFY(AppleSignIn::isAvailable(QJsonValue(QJsonArray{u"Default"_s})));
        QVERIFY(!AppleSignIn::isAvailable(QJsonValue(QJsonArray{})));
        QVERIFY(!AppleSignIn::isAvailable(QJsonValue(QJsonArray{1})));
        QVERIFY(!AppleSignIn::isAvailable(QJsonValue(u"Default"_s)));
        QVERIFY(!AppleSignIn::isAvailable(std::nullopt));

        using Authorization = AppleSignIn::Authorization;
        QCOMPARE(AppleSignIn::idToken(Authorization{Authorization::Credential::appleID, QByteArray("eyJ.token")}),
                 u"eyJ.token"_s);
        // 0xFF and 0xFE cannot occur in UTF-8, so there is no token, rather than one with
        // replacement characters in it.
        QCOMPARE(AppleSignIn::idToken(Authorization{Authorization::Credential::appleID, QByteArray("\xff\xfe")}),
                 std::nullopt);
        QCOMPARE(AppleSignIn::idToken(Authorization{Authorization::Credential::appleID, std::nullopt}), std::nullopt);
        // The bytes are readable, but the credential is not an Apple ID, so they must not be taken
        // for its token.
        QCOMPARE(AppleSignIn::idToken(Authorization{Authorization::Credential::other, QByteArray("eyJ")}),
                 std::nullopt);
    }
};

// The moc include has to follow the class because Q_OBJECT is used in a .cpp file and its
// generated code needs the full definition.
TAVORN_TEST_MAIN(SignInTest)
#include "tst_signin.moc"
