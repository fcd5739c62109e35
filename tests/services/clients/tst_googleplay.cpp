// The Google Play client: the service account's RS256 token with its cache,
// and the tracks read through an edit, against the stand-in that checks the
// assertion as Google's token address does.
#include "BlockingWait.h"
#include "FailureText.h"
#include "KeyPairs.h"
#include "TavornTest.h"

#include "GooglePlayStub.h"
#include "ServiceStubs.h"
#include "platform/Clock.h"
#include "services/clients/GooglePlayClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavorn;
using tavorn::servicestubs::GooglePlayStub;
using tavorn::servicestubs::ServiceStubs;
using tavorn::test::blockingWait;
using tavorn::test::failureText;
using tavorn::test::KeyPair;

namespace {

// The label fills both the BEGIN and the END line, as %1 appears twice. The Base64 text stays on
// one line.
QString pem(const QString &label, const QByteArray &der)
{
    return u"-----BEGIN %1-----\n%2\n-----END %1-----\n"_s.arg(label, QString::fromLatin1(der.toBase64()));
}

// Extra members are inserted after the status and would replace it if they carried the same key.
QJsonObject release(const QString &status, const QJsonObject &extra = {})
{
    QJsonObject object{{u"status"_s, status}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

class GooglePlayTest : public QObject
{
    Q_OBJECT

    ServiceStubs m_stubs;
    KeyPair m_pair;
    GooglePlayAccount m_account;
    // The tests move this clock by hand, so an hour's expiry can be checked without waiting.
    // Advances add up from one test to the next.
    ManualClock m_clock{QDateTime::currentDateTimeUtc()};
    // Every client made here gets this same cache, so a token outlives the client that asked for
    // it.
    std::shared_ptr<GooglePlayTokenCache> m_cache = std::make_shared<GooglePlayTokenCache>();

    QString tokenAddress() const { return m_stubs.baseUrl(GooglePlayStub::serviceName).toString() + u"/token"_s; }
    // Without an argument the client gets m_account, whose key matches the fixture. Tests for bad
    // keys or addresses pass an account of their own.
    GooglePlayClient client(std::optional<GooglePlayAccount> account = std::nullopt) const
    {
        GooglePlayClient::Addresses addresses{
            QUrl(m_stubs.baseUrl(GooglePlayStub::serviceName).toString() + u"/androidpublisher/v3/applications/"_s),
            QUrl(tokenAddress()), true};
        return GooglePlayClient(account.value_or(m_account), addresses, m_cache, m_clock);
    }
    GooglePlayStub &stub() const { return m_stubs.stub<GooglePlayStub>(); }
    // The cache is emptied by assigning to the object behind the pointer, so clients that share it
    // see it empty too. Without that, a token from an earlier test would throw off the request
    // counts.
    void load(QJsonObject fixture)
    {
        fixture.insert(u"clientEmail"_s, m_account.clientEmail);
        fixture.insert(u"publicKey"_s, QString::fromUtf8(m_pair.publicPem));
        if (!fixture.contains(u"audience"_s))
            fixture.insert(u"audience"_s, tokenAddress());
        stub().setFixture(fixture);
        *m_cache = GooglePlayTokenCache();
        m_stubs.clearRequestLog();
    }
    // Counts from the last time the log was cleared, which load() does.
    qsizetype tokenRequests() const
    {
        return m_stubs.requestLog().matching(GooglePlayStub::serviceName, u"POST"_s, u"/token"_s).size();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_stubs.start());
        // The pair is made once and serves all the tests. The data functions use it too, which
        // works because Qt Test runs them after initTestCase.
        m_pair = KeyPair::make(u"RSA"_s);
        // The account names no token address, so the one given in the client's addresses applies.
        m_account = {u"play@tavorn-test.iam.gserviceaccount.com"_s, QString::fromUtf8(m_pair.privatePem), std::nullopt};
    }

    void theTokenIsReusedUntilAMinuteIsLeft()
    {
        // The times below are measured against this lifetime: 3600 - 3539 leaves 61 s, and one
        // second more leaves 60.
        load(QJsonObject{{u"expiresIn"_s, 3600}});
        blockingWait(client().verify());
        QCOMPARE(tokenRequests(), 1);
        m_clock.advance(3539s); // 61 s left
        blockingWait(client().verify());
        QCOMPARE(tokenRequests(), 1);
        m_clock.advance(1s); // 60 s left
        blockingWait(client().verify());
        // Exactly 60 s left is already too little, so reuse needs more than a minute.
        QCOMPARE(tokenRequests(), 2);

        // The same e-mail with another key never takes the cached token.
        GooglePlayAccount otherKey = m_account;
        otherKey.privateKey = QString::fromUtf8(KeyPair::make(u"RSA"_s).privatePem);
        QCOMPARE(failureText<GooglePlayError>(client(otherKey).verify()),
                 u"[unauthorized] Google no acepta la cuenta de servicio. Descarga otra clave JSON y vuelve a "
                 u"conectarla."_s);
        // The third request proves that the cache was passed over: with the cached token there
        // would have been no request and no refusal.
        QCOMPARE(tokenRequests(), 3);
    }

    void theAssertionNamesTheAccountAndTheTokenAddress()
    {
        const QString own = m_stubs.baseUrl(GooglePlayStub::serviceName).toString() + u"/token"_s;
        load(QJsonObject{{u"expiresIn"_s, QJsonValue::Null}});
        GooglePlayAccount withAddress = m_account;
        // The account now names the address itself. It equals the client's own, so it is accepted
        // and must appear as the "aud" claim.
        withAddress.tokenURI = own;
        blockingWait(client(withAddress).verify());
        const auto sent = m_stubs.requestLog().matching(GooglePlayStub::serviceName, u"POST"_s, u"/token"_s);
        QCOMPARE(sent.first().header("content-type"), "application/x-www-form-urlencoded");
        const QUrlQuery form(QString::fromUtf8(sent.first().body));
        QCOMPARE(form.queryItemValue(u"grant_type"_s, QUrl::FullyDecoded),
                 u"urn:ietf:params:oauth:grant-type:jwt-bearer"_s);
        // A signed JWT is three Base64url parts joined by dots: header, claims and signature. The
        // claims are the middle one.
        const QList<QByteArray> parts = form.queryItemValue(u"assertion"_s).toUtf8().split('.');
        QCOMPARE(parts.size(), 3);
        const QJsonObject claims
            = QJsonDocument::fromJson(QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding)).object();
        QCOMPARE(claims.value(u"aud"_s).toString(), own);
        QCOMPARE(claims.value(u"iss"_s).toString(), m_account.clientEmail);
        QCOMPARE(claims.value(u"exp"_s).toInteger() - claims.value(u"iat"_s).toInteger(), 3600);
        // The issue time comes from the manual clock, so this comparison has to stand before the
        // clock is advanced.
        QCOMPARE(claims.value(u"iat"_s).toInteger(), m_clock.now().toSecsSinceEpoch());
        // Without "expires_in" the token lasts an hour.
        m_clock.advance(3539s);
        // Of the 3600 s assumed, 61 are left, one more than the limit, so the count stays at 1.
        blockingWait(client(withAddress).verify());
        QCOMPARE(tokenRequests(), 1);
    }

    // The rows differ in key or token address, and each must fail before a token is asked for. An
    // empty address stands for an account that names none.
    void accountFailures_data()
    {
        QTest::addColumn<QString>("privateKey");
        QTest::addColumn<QString>("tokenURI");
        QTest::addColumn<QString>("text");
        const QString invalid = u"La clave del archivo JSON no es válida."_s;
        // Recovers the DER bytes from the PEM text. The pattern needs a first character other than
        // a dash, so it drops the BEGIN and END lines and also the empty one after the last line
        // break.
        const QByteArray der = QByteArray::fromBase64(QString::fromUtf8(m_pair.privatePem)
                                                          .split(u'\n')
                                                          .filter(QRegularExpression(u"^[^-]"_s))
                                                          .join(QString())
                                                          .toLatin1());
        // This is the valid key with other line ends, and that alone is enough for it to be
        // refused.
        QString crlf = QString::fromUtf8(m_pair.privatePem);
        crlf.replace(u"\n"_s, u"\r\n"_s);
        QTest::newRow("CRLF PEM") << crlf << QString() << invalid;
        // The same RSA key taken out of its PKCS#8 wrapping: the key would do, but this form of it
        // is not accepted.
        QTest::newRow("PKCS#1 PEM") << pem(u"RSA PRIVATE KEY"_s, *GooglePlayToken::pkcs1FromPKCS8(der)) << QString()
                                    << invalid;
        // The text differs from that of the two rows above: a key that cannot be used is reported
        // apart from one that is badly written.
        QTest::newRow("EC key") << QString::fromUtf8(KeyPair::make(u"EC"_s).privatePem) << QString()
                                << u"No he podido usar la clave del archivo JSON."_s;
        // The key is the valid one, here and in the next row, so the address alone causes the
        // failure. An address elsewhere and a text that is no address get different messages.
        QTest::newRow("token address elsewhere")
            << QString::fromUtf8(m_pair.privatePem) << u"https://evil.example/token"_s
            << u"El archivo JSON pide los permisos a una dirección que no es de Google."_s;
        QTest::newRow("token address not an address")
            << QString::fromUtf8(m_pair.privatePem) << u"::"_s << u"El archivo JSON no es de una cuenta de servicio."_s;
    }
    void accountFailures()
    {
        QFETCH(QString, privateKey);
        QFETCH(QString, tokenURI);
        QFETCH(QString, text);
        load({});
        const GooglePlayAccount account{m_account.clientEmail, privateKey,
                                        tokenURI.isEmpty() ? std::nullopt : std::optional(tokenURI)};
        QCOMPARE(failureText<GooglePlayError>(client(account).verify()), text);
        // Nothing was sent: these accounts are turned down before the token address is contacted.
        QCOMPARE(tokenRequests(), 0);
    }

    void derLengths()
    {
        // A length written with five length bytes, or one past the end.
        QVERIFY(!GooglePlayToken::pkcs1FromPKCS8(QByteArray::fromHex("3085000000000302010030000400")));
        // The length is in long form with four bytes and claims 268435455 bytes, while none
        // follow. The next case ends right after the tag, with no length at all.
        QVERIFY(!GooglePlayToken::pkcs1FromPKCS8(QByteArray::fromHex("30840fffffff")));
        QVERIFY(!GooglePlayToken::pkcs1FromPKCS8(QByteArray::fromHex("30")));
        // The outer length 0c is 12: 3 bytes of version, 2 of an empty algorithm and 7 of the
        // octet string. The result is the 5 bytes inside that string, without its tag and length.
        QCOMPARE(*GooglePlayToken::pkcs1FromPKCS8(QByteArray::fromHex("300c020100300004050102030405")),
                 QByteArray::fromHex("0102030405"));
    }

    void tokenAddressAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("400") << 400 << u"{\"error\": \"invalid_grant\"}"_s
                             << u"[unauthorized] Google no acepta la cuenta de servicio. Descarga otra clave JSON y "
                                u"vuelve a conectarla."_s;
        QTest::newRow("503") << 503 << QString() << u"Google no ha dado permiso (503)."_s;
        // A 200 is not enough: an answer without a token is a failure, and its text quotes the
        // status all the same.
        QTest::newRow("200 without token") << 200 << u"{\"expires_in\": 10}"_s << u"Google no ha dado permiso (200)."_s;
    }
    void tokenAddressAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, text);
        // The canned answer stands in for the token address alone, so verify() fails at its first
        // step.
        load(QJsonObject{
            {u"answers"_s, QJsonObject{{u"/token"_s, QJsonObject{{u"status"_s, status}, {u"body"_s, body}}}}}});
        QCOMPARE(failureText<GooglePlayError>(client().verify()), text);
    }

    void tracksThroughAnEditThatIsDeleted()
    {
        // The four tracks cover a draft, a completed release, a track without releases, and one
        // with a completed and a staged release.
        const QJsonArray tracks{
            QJsonObject{{u"track"_s, u"custom"_s}, {u"releases"_s, QJsonArray{release(u"draft"_s)}}},
            QJsonObject{{u"track"_s, u"internal"_s}, {u"releases"_s, QJsonArray{release(u"completed"_s)}}},
            QJsonObject{{u"track"_s, u"empty"_s}},
            QJsonObject{{u"track"_s, u"beta"_s},
                        {u"releases"_s,
                         QJsonArray{release(u"completed"_s, {{u"name"_s, u"1.0"_s}}),
                                    release(u"inProgress"_s,
                                            {{u"userFraction"_s, 0.125},
                                             {u"versionCodes"_s, QJsonArray{u"41"_s, u"42"_s}}})}}}};
        load(QJsonObject{{u"packages"_s, QJsonObject{{u"com.tavorn.app"_s, QJsonObject{{u"tracks"_s, tracks}}}}}});
        const GooglePlayState state = blockingWait(client().state(u"com.tavorn.app"_s));
        QStringList order;
        for (const GooglePlayTrack &track : state.ordered())
            order.append(track.name);
        // The track without releases is left out, and the rest do not keep the order of the
        // answer.
        QCOMPARE(order, (QStringList{u"beta"_s, u"custom"_s, u"internal"_s}));
        // The plain list keeps all four tracks as answered, so beta is at index 3. Of its two
        // releases, live() gives the one in progress and not the completed one.
        const GooglePlayRelease staged = *state.tracks.at(3).live();
        // 0.125 is 12.5 %, which is rounded up to 13. This release has no name, so its label falls
        // back to a version code, 42 out of 41 and 42.
        QCOMPARE(staged.statusLabel(), u"Al 13 % de usuarios"_s);
        QCOMPARE(staged.label(), u"(42)"_s);
        QVERIFY(!state.production());
        // state() can return before the edit is deleted, so the log is polled until the DELETE
        // shows up.
        QTRY_COMPARE(m_stubs.requestLog()
                         .matching(GooglePlayStub::serviceName, u"DELETE"_s,
                                   u"/androidpublisher/v3/applications/com.tavorn.app/edits/edit-1"_s)
                         .size(),
                     1);
        const auto created = m_stubs.requestLog().matching(GooglePlayStub::serviceName, u"POST"_s,
                                                           u"/androidpublisher/v3/applications/com.tavorn.app/edits"_s);
        QCOMPARE(created.first().body, "{}");
        QCOMPARE(created.first().header("content-type"), "application/json");
    }

    void aRefusedTrackReadStillDeletesTheEdit()
    {
        // Just the track read is refused; the edit is opened as usual, so there is one to delete.
        load(QJsonObject{{u"packages"_s, QJsonObject{{u"com.tavorn.app"_s, QJsonObject{{u"tracksStatus"_s, 401}}}}}});
        QCOMPARE(failureText<GooglePlayError>(client().state(u"com.tavorn.app"_s)),
                 u"Google Play no ha aceptado el acceso que Google acaba de dar a la cuenta de servicio (401). "
                 u"Vuelve a intentarlo dentro de un rato."_s);
        // Waiting for the DELETE comes before counting tokens, because the deletion asks for one
        // itself and an earlier count could miss it.
        QTRY_COMPARE(m_stubs.requestLog()
                         .matching(GooglePlayStub::serviceName, u"DELETE"_s,
                                   u"/androidpublisher/v3/applications/com.tavorn.app/edits/edit-2"_s)
                         .size(),
                     1);
        // The cached token refused, one new one, refused too and forgotten:
        // the deletion asked for a third; the read was tried twice, no more.
        QCOMPARE(tokenRequests(), 3);
        QCOMPARE(m_stubs.requestLog()
                     .matching(GooglePlayStub::serviceName, u"GET"_s,
                               u"/androidpublisher/v3/applications/com.tavorn.app/edits/edit-2/tracks"_s)
                     .size(),
                 2);

        QCOMPARE(failureText<GooglePlayError>(client().state(u"com.tavorn.missing"_s)),
                 u"Google Play no encuentra ese paquete. Revisa que esté bien escrito y que la app ya exista en Play "
                 u"Console."_s);
        // Cleared so that the last check sees nothing but the call below. The package name becomes
        // part of the request path, and one with slashes is turned down before any request goes
        // out.
        m_stubs.clearRequestLog();
        QCOMPARE(failureText<GooglePlayError>(client().state(u"com.x/../../y"_s)), u"Paquete no válido."_s);
        QVERIFY(m_stubs.requestLog().entries().isEmpty());
    }

    // Google revoked the token it gave (or let it lapse early): one new
    // token, and the read goes on. The key is never blamed for it.
    void aRefusedCachedTokenIsReplacedOnce()
    {
        const QJsonArray tracks{QJsonObject{{u"track"_s, u"production"_s}}};
        load(QJsonObject{{u"packages"_s, QJsonObject{{u"com.tavorn.app"_s, QJsonObject{{u"tracks"_s, tracks}}}}}});
        blockingWait(client().state(u"com.tavorn.app"_s));
        QCOMPARE(tokenRequests(), 1);
        // The edit's deletion runs on its own: it ends before the refusal.
        QTRY_COMPARE(m_stubs.requestLog()
                         .matching(GooglePlayStub::serviceName, u"DELETE"_s,
                                   u"/androidpublisher/v3/applications/com.tavorn.app/edits/edit-3"_s)
                         .size(),
                     1);
        // The clock has not moved, so to the cache the token still looks good. The client learns
        // of the refusal from the answer to its request.
        stub().revokeTokens();
        QCOMPARE(blockingWait(client().state(u"com.tavorn.app"_s)).tracks.size(), 1);
        QCOMPARE(tokenRequests(), 2);
    }

    void labels()
    {
        const auto staged = [](std::optional<double> fraction) {
            return GooglePlayRelease{std::nullopt, std::nullopt, u"inProgress"_s, fraction}.statusLabel();
        };
        // 0.005 is 0.5 % and shows as 1, not 0.
        QCOMPARE(staged(0.005), u"Al 1 % de usuarios"_s);
        QCOMPARE(staged(0.5), u"Al 50 % de usuarios"_s);
        QCOMPARE(staged(std::nullopt), u"Publicándose"_s);
        // With no name and an empty list of version codes there is nothing to build a label from,
        // hence the fixed text.
        const GooglePlayRelease unnamed{std::nullopt, QStringList(), u"halted"_s, std::nullopt};
        QCOMPARE(unnamed.label(), u"Sin nombre"_s);
        QCOMPARE(unnamed.statusLabel(), u"Detenida"_s);
        const auto trackLabel = [](const QString &name) { return GooglePlayTrack{name, {}}.label(); };
        // What stands before the colon goes into brackets after the track's own label. With
        // nothing before it, as in the next line, the brackets hold "production". A name without a
        // known label, such as "qa", is shown as it is.
        QCOMPARE(trackLabel(u"wear:production"_s), u"Producción (wear)"_s);
        QCOMPARE(trackLabel(u":production"_s), u"Producción (production)"_s);
        QCOMPARE(trackLabel(u"production"_s), u"Producción"_s);
        QCOMPARE(trackLabel(u"qa"_s), u"qa"_s);
        // The account must survive being written to JSON and read back, here with no token address
        // set.
        QCOMPARE(GooglePlayAccount::fromJson(m_account.toJson()), m_account);
    }
};

TAVORN_TEST_MAIN(GooglePlayTest)
#include "tst_googleplay.moc"
