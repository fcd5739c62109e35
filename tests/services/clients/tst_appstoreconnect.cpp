// The App Store Connect client, its ES256 token and the stand-in that checks
// it as App Store Connect does.
#include "BlockingWait.h"
#include "FailureText.h"
#include "KeyPairs.h"
#include "TavornTest.h"

#include "AppStoreStub.h"
#include "ServiceStubs.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Signing.h"
#include "services/clients/AppStoreConnectClient.h"
#include "services/clients/JsonWebToken.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::servicestubs::AppStoreStub;
using tavorn::servicestubs::ServiceStubs;
using tavorn::test::blockingWait;
using tavorn::test::failureText;
using tavorn::test::KeyPair;

namespace {

// Builds one entry in the JSON:API form the service uses: type and id outside, everything else
// under attributes. Tests leave attributes out on purpose to see what the client puts in their
// place.
QJsonObject version(const QString &id, const QJsonObject &attributes)
{
    return {{u"type"_s, u"appStoreVersions"_s}, {u"id"_s, id}, {u"attributes"_s, attributes}};
}

// Decodes the header or the claims of a token. A part that is not a JSON object gives an empty
// object, so a broken token shows up as a failed comparison.
QJsonObject decodedPart(const QByteArray &part)
{
    return QJsonDocument::fromJson(QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding)).object();
}

} // namespace

class AppStoreConnectTest : public QObject
{
    Q_OBJECT

    ServiceStubs m_stubs;
    KeyPair m_pair;
    AppStoreKey m_key;
    ManualClock m_clock{QDateTime::currentDateTimeUtc()};

    AppStoreConnectClient client(std::optional<AppStoreKey> key = std::nullopt) const
    {
        return AppStoreConnectClient(key.value_or(m_key),
                                     QUrl(m_stubs.baseUrl(AppStoreStub::serviceName).toString() + u"/v1/"_s), m_clock,
                                     true);
    }
    void load(QJsonObject fixture)
    {
        fixture.insert(u"issuerID"_s, m_key.issuerID);
        fixture.insert(u"keyID"_s, m_key.keyID);
        fixture.insert(u"publicKey"_s, QString::fromUtf8(m_pair.publicPem));
        m_stubs.stub<AppStoreStub>().setFixture(fixture);
        m_stubs.clearRequestLog();
    }
    // What the stand-in answers a request carrying `token`.
    int statusFor(const QByteArray &token)
    {
        // Goes around the client, which makes its own tokens, so that a wrong one can be sent as
        // it is.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_stubs.baseUrl(AppStoreStub::serviceName).toString() + u"/v1/apps"_s));
        request.setRawHeader("Authorization", "Bearer " + token);
        // Declared after the manager, so the reply is deleted first and the manager does not
        // delete it a second time.
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        // After five seconds without an answer it gives -1, which is no HTTP status and so fails
        // whichever comparison is waiting for it.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
            return -1;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    // Signs any claims with any key, which the client's own token function does not allow. The
    // signature covers the encoded header and claims joined by a dot, and is then added as the
    // third part.
    QByteArray handMade(const QJsonObject &claims, const QByteArray &privatePem) const
    {
        const QJsonObject header{{u"alg"_s, u"ES256"_s}, {u"kid"_s, m_key.keyID}, {u"typ"_s, u"JWT"_s}};
        const QByteArray input = JsonWebToken::signingInput(header, claims);
        return input + '.' + JsonWebToken::base64URL(Signing::es256(privatePem, input));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the tests. The server must be up before anyone asks for its base URL,
        // and if it fails to start, QTest runs none of the tests.
        QVERIFY(m_stubs.start());
        m_pair = KeyPair::make(u"EC"_s);
        m_key = {u"69a6de70-03db-47e3-e053-5b8c7c11a4d1"_s, u"2X9R4HXF34"_s, QString::fromUtf8(m_pair.privatePem)};
    }

    void tokenShape()
    {
        // The time is 1000.9 seconds, chosen so that rounding shows: iat must be cut to 1000, not
        // rounded to 1001, and exp follows 900 seconds later at 1900.
        const QByteArray token
            = AppStoreConnectClient::token(m_key, QDateTime::fromMSecsSinceEpoch(1'000'900, Qt::UTC));
        const QList<QByteArray> parts = token.split('.');
        QCOMPARE(parts.size(), 3);
        // The parts use the URL form of Base64, where + and / are replaced and the = padding is
        // left out.
        QVERIFY(!token.contains('=') && !token.contains('+') && !token.contains('/'));
        QCOMPARE(decodedPart(parts.at(0)),
                 (QJsonObject{{u"alg"_s, u"ES256"_s}, {u"kid"_s, m_key.keyID}, {u"typ"_s, u"JWT"_s}}));
        QCOMPARE(
            decodedPart(parts.at(1)),
            (QJsonObject{
                {u"iss"_s, m_key.issuerID}, {u"iat"_s, 1000}, {u"exp"_s, 1900}, {u"aud"_s, u"appstoreconnect-v1"_s}}));
        // A token carries an ES256 signature as two raw numbers of 32 bytes, so 64 in all. The DER
        // form that crypto libraries often give has a varying length and would not be accepted.
        QCOMPARE(QByteArray::fromBase64(parts.at(2), QByteArray::Base64UrlEncoding).size(), 64);
        // Checked over the encoded parts exactly as they stand in the token; encoding the JSON
        // again could change the bytes.
        QVERIFY(Signing::verifyES256(m_pair.publicPem, parts.at(0) + '.' + parts.at(1),
                                     QByteArray::fromBase64(parts.at(2), QByteArray::Base64UrlEncoding)));
    }

    void theStandInChecksTokensAsTheServiceDoes()
    {
        load(QJsonObject{{u"apps"_s, QJsonArray{QJsonObject{{u"id"_s, u"1"_s}, {u"name"_s, u"App"_s}}}}});
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The one set of claims that is accepted. The cases below each start from it and change a
        // single thing, so a refusal can have only that cause.
        const QJsonObject good{
            {u"iss"_s, m_key.issuerID}, {u"iat"_s, now}, {u"exp"_s, now + 900}, {u"aud"_s, u"appstoreconnect-v1"_s}};
        QCOMPARE(statusFor(handMade(good, m_pair.privatePem)), 200);
        // The claims are right but the signature comes from another key pair, so the public key
        // given in load() does not match it.
        QCOMPARE(statusFor(handMade(good, KeyPair::make(u"EC"_s).privatePem)), 401);
        QJsonObject wrongAudience = good;
        // The JWT standard lets the audience be a list, but here the same value inside an array is
        // refused.
        wrongAudience.insert(u"aud"_s, QJsonArray{u"appstoreconnect-v1"_s});
        QCOMPARE(statusFor(handMade(wrongAudience, m_pair.privatePem)), 401);
        QCOMPARE(m_stubs.stub<AppStoreStub>().lastRefusal(), u"aud"_s);
        QJsonObject expired = good;
        // The start moves back along with the end, which keeps the span at 900 seconds. Only the
        // end being past is wrong, and the refusal names exp.
        expired.insert(u"iat"_s, now - 1000);
        expired.insert(u"exp"_s, now - 100);
        QCOMPARE(statusFor(handMade(expired, m_pair.privatePem)), 401);
        QCOMPARE(m_stubs.stub<AppStoreStub>().lastRefusal(), u"exp"_s);

        // Our own token is taken; one with another issuer is not.
        QCOMPARE(blockingWait(client().apps()), (QList<AppStoreApp>{{u"1"_s, u"App"_s, std::nullopt}}));
        // The last request is the client's; the ones before it came from statusFor and have no
        // query. The log keeps the query encoded, so the brackets and the comma appear as %5B, %5D
        // and %2C.
        const auto sent = m_stubs.requestLog().matching(AppStoreStub::serviceName, u"GET"_s, u"/v1/apps"_s);
        QCOMPARE(sent.last().query, u"fields%5Bapps%5D=name%2CbundleId&sort=name&limit=200"_s);
        // Key id and signature still match, so the issuer alone leads to the refusal, and the
        // client turns it into advice about the key.
        AppStoreKey otherIssuer = m_key;
        otherIssuer.issuerID = u"other"_s;
        QCOMPARE(failureText<AppStoreError>(client(otherIssuer).apps()),
                 u"[unauthorized] App Store Connect no acepta la clave. Revisa el Issuer ID y el archivo .p8."_s);
    }

    void aBadKeyFailsBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("privateKey");
        QTest::newRow("empty") << QString();
        QTest::newRow("not PEM") << u"hola"_s;
        // Valid PEM, but the wrong kind of key: ES256 needs an elliptic curve key, so recognising
        // the PEM frame is not enough.
        QTest::newRow("RSA key") << QString::fromUtf8(KeyPair::make(u"RSA"_s).privatePem);
    }
    void aBadKeyFailsBeforeAnyRequest()
    {
        QFETCH(QString, privateKey);
        load({});
        AppStoreKey bad = m_key;
        bad.privateKey = privateKey;
        QCOMPARE(failureText<AppStoreError>(client(bad).apps()),
                 u"El archivo .p8 no parece una clave de App Store Connect."_s);
        // The token is signed before anything is sent, so a key that cannot sign leaves the log
        // empty. load() emptied it beforehand.
        QVERIFY(m_stubs.requestLog().entries().isEmpty());
    }

    void statusTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("403") << 403 << QString()
                             << u"La clave no tiene permiso para leer esto. Crea una con acceso «Developer» o "
                                u"superior."_s;
        QTest::newRow("404") << 404 << QString() << u"App Store Connect no encuentra esa app con esta clave."_s;
        QTest::newRow("429") << 429 << QString() << u"App Store Connect pide esperar un poco (demasiadas consultas)."_s;
        // The first error's detail follows the status after a colon. With no errors in the body,
        // as in the next row, the sentence ends at the number.
        QTest::newRow("500 with detail") << 500 << u"{\"errors\": [{\"detail\": \"Se ha roto\"}]}"_s
                                         << u"App Store Connect ha respondido con un error (500): Se ha roto"_s;
        QTest::newRow("500 without errors")
            << 500 << u"{}"_s << u"App Store Connect ha respondido con un error (500)."_s;
        // The status is fine but the app has no attributes. The client must report that it cannot
        // read this, not give an empty or half-filled list.
        QTest::newRow("undecodable page")
            << 200 << u"{\"data\": [{\"id\": \"1\"}]}"_s << u"No entiendo la respuesta de App Store Connect."_s;
    }
    void statusTable()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, text);
        load(QJsonObject{
            {u"answers"_s, QJsonObject{{u"/v1/apps"_s, QJsonObject{{u"status"_s, status}, {u"body"_s, body}}}}}});
        QCOMPARE(failureText<AppStoreError>(client().apps()), text);
    }

    void stateOfAnApp()
    {
        // The order is mixed on purpose. v-new is the latest, at 11:00 UTC once its offset is
        // counted, and has both state fields, which disagree. v-undated has no date, state or
        // platform, and v-mac has a platform but no date.
        const QJsonArray versions{version(u"v-old"_s,
                                          {{u"versionString"_s, u"1.0"_s},
                                           {u"appStoreState"_s, u"READY_FOR_SALE"_s},
                                           {u"createdDate"_s, u"2024-01-01T10:00:00Z"_s}}),
                                  version(u"v-undated"_s, {{u"versionString"_s, u"0.9"_s}}),
                                  version(u"v-new"_s,
                                          {{u"versionString"_s, u"1.1"_s},
                                           {u"appStoreState"_s, u"READY_FOR_SALE"_s},
                                           {u"appVersionState"_s, u"WAITING_FOR_REVIEW"_s},
                                           {u"createdDate"_s, u"2024-02-01T10:00:00.250-01:00"_s}}),
                                  version(u"v-mac"_s, {{u"versionString"_s, u"1.0"_s}, {u"platform"_s, u"MAC_OS"_s}})};
        const QJsonArray builds{QJsonObject{{u"id"_s, u"b1"_s},
                                            {u"attributes"_s,
                                             QJsonObject{{u"version"_s, u"45"_s},
                                                         {u"processingState"_s, u"VALID"_s},
                                                         {u"uploadedDate"_s, u"2024-02-02T10:00:00Z"_s}}},
                                            {u"relationships"_s,
                                             QJsonObject{{u"preReleaseVersion"_s,
                                                          QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, u"p1"_s}}}}}}}},
                                QJsonObject{{u"id"_s, u"b2"_s}, {u"attributes"_s, QJsonObject{}}}};
        // Two entries share the id p1. The build below must take its version and platform from the
        // first, so "1.1" and macOS, not "x".
        const QJsonArray included{
            QJsonObject{{u"id"_s, u"p1"_s},
                        {u"attributes"_s, QJsonObject{{u"version"_s, u"1.1"_s}, {u"platform"_s, u"MAC_OS"_s}}}},
            QJsonObject{{u"id"_s, u"p1"_s}, {u"attributes"_s, QJsonObject{{u"version"_s, u"x"_s}}}}};
        load(QJsonObject{
            {u"versions"_s, QJsonObject{{u"123"_s, versions}}},
            {u"builds"_s, QJsonObject{{u"123"_s, QJsonObject{{u"data"_s, builds}, {u"included"_s, included}}}}}});
        const AppStoreState state = blockingWait(client().state(u"123"_s, u"Mi app"_s));
        QStringList ids;
        for (const AppStoreVersion &v : state.versions)
            ids.append(v.id);
        // Newest first, with the versions that have no date at the end in the order they came.
        QCOMPARE(ids, (QStringList{u"v-new"_s, u"v-old"_s, u"v-undated"_s, u"v-mac"_s}));
        // appVersionState wins over appStoreState. By the older field v-new would read as on sale,
        // and live() below would give it instead of v-old.
        QCOMPARE(state.versions.first().stateLabel(), u"Esperando revisión"_s);
        QVERIFY(state.versions.at(2).state.isEmpty() && state.versions.at(2).stateLabel().isEmpty());
        // A version without a platform counts as IOS, which is why three of the four belong to it.
        QCOMPARE(state.platforms(), (QStringList{u"IOS"_s, u"MAC_OS"_s}));
        QCOMPARE(state.live(u"IOS"_s)->id, u"v-old"_s);
        QCOMPARE(state.latest(u"IOS"_s)->id, u"v-new"_s);
        QCOMPARE(state.builds.at(0).label(), u"1.1 (45)"_s);
        QCOMPARE(state.builds.at(0).platformName(), u"macOS"_s);
        // b2 has no attributes and no linked version: the label shows a question mark for the
        // build number, and the upload date becomes the first day of year 1, which sorts behind
        // any real date.
        QCOMPARE(state.builds.at(1).label(), u"(?)"_s);
        QCOMPARE(state.builds.at(1).uploadedAt, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
        const auto buildReads = m_stubs.requestLog().matching(AppStoreStub::serviceName, u"GET"_s, u"/v1/builds"_s);
        QVERIFY(buildReads.first().query.startsWith(u"filter%5Bapp%5D=123&sort=-uploadedDate&limit=10"_s));

        // Both reads failing: the versions read's error is the one told.
        load(QJsonObject{{u"answers"_s, QJsonObject{{u"/v1/builds"_s, QJsonObject{{u"status"_s, 429}}}}}});
        // No versions are set up for 999, so that read ends in the not-found message, while the
        // builds read would have asked to wait.
        QCOMPARE(failureText<AppStoreError>(client().state(u"999"_s, u"x"_s)),
                 u"App Store Connect no encuentra esa app con esta clave."_s);
        // A stored id that is no App Store id is never sent.
        m_stubs.clearRequestLog();
        // The id would become part of the request's path, and this one would lead to another
        // address. It is turned down before sending, with the same message as an app that does not
        // exist.
        QCOMPARE(failureText<AppStoreError>(client().state(u"1/../../users"_s, u"x"_s)),
                 u"App Store Connect no encuentra esa app con esta clave."_s);
        QVERIFY(m_stubs.requestLog().entries().isEmpty());
    }

    void stateLabels_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::newRow("sale") << u"READY_FOR_DISTRIBUTION"_s << u"A la venta"_s;
        QTest::newRow("developer release") << u"PENDING_DEVELOPER_RELEASE"_s << u"Aprobada, falta publicarla"_s;
        QTest::newRow("accepted") << u"ACCEPTED"_s << u"Aprobada"_s;
        QTest::newRow("metadata") << u"METADATA_REJECTED"_s << u"Rechazada (ficha)"_s;
        QTest::newRow("compliance") << u"WAITING_FOR_EXPORT_COMPLIANCE"_s << u"Falta el cifrado"_s;
        QTest::newRow("replaced") << u"REPLACED_WITH_NEW_VERSION"_s << u"Sustituida"_s;
        // A state without a label of its own is made readable: underscores become spaces and each
        // word starts with a capital, so a new state from the service still shows something.
        QTest::newRow("unknown") << u"NOT_APPLICABLE_YET"_s << u"Not Applicable Yet"_s;
    }
    void stateLabels()
    {
        QFETCH(QString, state);
        QFETCH(QString, label);
        QCOMPARE(AppStoreVersion::stateLabel(state), label);
    }

    void keyJson()
    {
        // Writing and reading back must give an equal key. Without its private key the JSON has to
        // throw, as a key with an empty field would only fail later, at the first request.
        QCOMPARE(AppStoreKey::fromJson(m_key.toJson()), m_key);
        QJsonObject missing = m_key.toJson();
        missing.remove(u"privateKey"_s);
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, AppStoreKey::fromJson(missing));
    }
};

TAVORN_TEST_MAIN(AppStoreConnectTest)
#include "tst_appstoreconnect.moc"
