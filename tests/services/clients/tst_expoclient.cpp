// The Expo GraphQL client against its stand-in in tavorn-services.
#include "BlockingWait.h"
#include "FailureText.h"
#include "TavornTest.h"

#include "ExpoStub.h"
#include "ServiceStubs.h"
#include "services/clients/ExpoClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::servicestubs::ExpoStub;
using tavorn::servicestubs::ServiceStubs;
using tavorn::test::blockingWait;
using tavorn::test::failureText;

namespace {

// The extra members go in after the four defaults, and QJsonObject::insert replaces an existing
// key, so an extra named "status" would win over FINISHED. The submission in stateOfAnApp is made
// here too, since it has the same four members.
QJsonObject build(const QString &id, const QString &platform, const QString &createdAt, const QJsonObject &extra = {})
{
    QJsonObject object{
        {u"id"_s, id}, {u"platform"_s, platform}, {u"status"_s, u"FINISHED"_s}, {u"createdAt"_s, createdAt}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

const QString unauthorized
    = u"[unauthorized] Expo ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s;

} // namespace

class ExpoClientTest : public QObject
{
    Q_OBJECT

    ServiceStubs m_stubs;

    // The default token is the one load() writes into the fixture; passing another is how a test
    // gets refused.
    ExpoClient client(const QString &token = u"expo_good"_s) const
    {
        return ExpoClient(token, QUrl(m_stubs.baseUrl(ExpoStub::serviceName).toString() + u"/graphql"_s), true);
    }
    // The fixture comes by value, so adding the token leaves the caller's object as it was. The
    // log is emptied last, so first() and last() on it speak of requests made after this load.
    void load(QJsonObject fixture)
    {
        fixture.insert(u"token"_s, u"expo_good"_s);
        m_stubs.stub<ExpoStub>().setFixture(fixture);
        m_stubs.clearRequestLog();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_stubs.start()); }

    void viewerListsEveryAccountsApps()
    {
        const QJsonObject app1{{u"id"_s, u"a1"_s}, {u"fullName"_s, u"@ana/uno"_s}, {u"name"_s, u"uno"_s}};
        const QJsonObject app2{{u"id"_s, u"a2"_s}, {u"fullName"_s, u"@equipo/dos"_s}, {u"name"_s, u"dos"_s}};
        load(QJsonObject{{u"username"_s, u"ana"_s},
                         {u"accounts"_s,
                          QJsonArray{QJsonObject{{u"name"_s, u"ana"_s}, {u"apps"_s, QJsonArray{app1}}},
                                     QJsonObject{{u"name"_s, u"equipo"_s}, {u"apps"_s, QJsonArray{app2, app1}}}}}});
        const ExpoClient::Viewer viewer = blockingWait(client().viewer());
        QCOMPARE(viewer.username, u"ana"_s);
        // One app from the first account and two from the second make 3: app1 belongs to both and
        // is not merged. The order follows the accounts, which puts app2 at index 1.
        QCOMPARE(viewer.apps.size(), 3);
        QCOMPARE(viewer.apps.at(1).fullName, u"@equipo/dos"_s);

        const auto sent = m_stubs.requestLog().matching(ExpoStub::serviceName, u"POST"_s, u"/graphql"_s);
        QCOMPARE(sent.first().header("content-type"), "application/json");
        QCOMPARE(sent.first().header("user-agent"), "Tavorn");
        // The log masks the token, so this line checks the scheme alone. That the token itself
        // matters is shown by the refused client at the end of the test.
        QCOMPARE(sent.first().header("authorization"), "Bearer ***");
        QCOMPARE(ExpoClient::viewerDocument.size(), 106);
        QCOMPARE(ExpoClient::stateDocument.size(), 453);

        QCOMPARE(failureText<ExpoError>(client(u"expo_other"_s).viewer()), unauthorized);
    }

    void stateOfAnApp()
    {
        // Each platform sets a different case. For iOS, b1 is a day older than b2 but has the
        // STORE distribution; for Android, b3 is the sole build and there is no submission.
        const QJsonObject app{
            {u"fullName"_s, u"@ana/uno"_s},
            {u"builds"_s,
             QJsonArray{
                 build(
                     u"b1"_s, u"IOS"_s, u"2025-01-01T10:00:00.123456Z"_s,
                     {{u"distribution"_s, u"STORE"_s}, {u"appVersion"_s, u"1.4.0"_s}, {u"appBuildVersion"_s, u"27"_s}}),
                 build(u"b2"_s, u"IOS"_s, u"2025-01-02T10:00:00Z"_s),
                 build(u"b3"_s, u"ANDROID"_s, u"2025-01-03T10:00:00Z"_s)}},
            {u"submissions"_s,
             QJsonArray{build(u"s1"_s, u"IOS"_s, u"2025-01-01T10:00:00Z"_s,
                              {{u"submittedBuild"_s, QJsonObject{{u"appBuildVersion"_s, u"27"_s}}}})}},
            {u"updates"_s,
             QJsonArray{QJsonObject{{u"id"_s, u"u1"_s},
                                    {u"createdAt"_s, u"2025-01-01T10:00:00Z"_s},
                                    {u"platform"_s, u"ios"_s},
                                    {u"group"_s, u"g"_s},
                                    {u"branch"_s, QJsonValue::Null}}}}};
        load(QJsonObject{{u"apps"_s, QJsonObject{{u"a1"_s, app}}}});
        const ExpoState state = blockingWait(client().state(u"a1"_s));
        QCOMPARE(state.app, u"@ana/uno"_s);
        QCOMPARE(state.lastBuild(true)->id, u"b1"_s); // the store build outranks the newer one
        // The build number goes in brackets after the app version. The submission below knows just
        // the build number, so its version is the brackets alone, "(27)".
        QCOMPARE(state.lastBuild(true)->version(), u"1.4.0 (27)"_s);
        QCOMPARE(state.lastBuild(false)->id, u"b3"_s);
        QCOMPARE(state.lastSubmitted(true)->version(), u"(27)"_s);
        QVERIFY(!state.lastSubmitted(false));
        // A null branch leaves the field empty, and the update stays in the list.
        QVERIFY(!state.updates.first().branch);
        const QJsonObject sent = QJsonDocument::fromJson(m_stubs.requestLog().entries().last().body).object();
        // The whole object is compared, so an additional variable would fail here as well as a
        // wrong id.
        QCOMPARE(sent.value(u"variables"_s).toObject(), (QJsonObject{{u"id"_s, u"a1"_s}}));

        // One bad date fails the whole read.
        QJsonObject broken = app;
        // The date has no time part. The 200 in the expected text is the HTTP status: the request
        // went well and reading its body did not.
        broken.insert(u"builds"_s, QJsonArray{build(u"b1"_s, u"IOS"_s, u"2025-01-01"_s)});
        load(QJsonObject{{u"apps"_s, QJsonObject{{u"a1"_s, broken}}}});
        QCOMPARE(failureText<ExpoError>(client().state(u"a1"_s)), u"Expo ha respondido con un error (200)."_s);
    }

    // Each row holds an HTTP status, a body and the text that failureText must give for them.
    // Together the rows fix which of status, errors and data decides when they disagree.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QByteArray data = R"({"data": {"viewer": {"username": "ana", "accounts": []}}})";
        // The viewer is null here as in the "no viewer" row, yet the text is another one: errors
        // are looked at before data.
        QTest::newRow("data and errors") << 200 << QByteArray(R"({"data": {"viewer": null}, "errors": [{"message": "x",
                                               "extensions": {"errorCode": "SOME_NOT_FOUND_ERROR"}}]})")
                                         << u"Expo no encuentra esa app o tu cuenta no tiene acceso."_s;
        QTest::newRow("unauthenticated") << 200 << QByteArray(R"({"errors": [{"message": "x",
                                               "extensions": {"errorCode": "UNAUTHENTICATED"}}]})")
                                         << unauthorized;
        // There is no errorCode in this answer, so the message alone has to lead to the not-found
        // text.
        QTest::newRow("invalid uuid") << 200 << QByteArray(R"({"errors": [{"message": "Invalid UUID abc"}]})")
                                      << u"Expo no encuentra esa app o tu cuenta no tiene acceso."_s;
        QTest::newRow("other error") << 200 << QByteArray(R"({"errors": [{"message": "Algo falla"}]})")
                                     << u"Expo ha respondido: Algo falla"_s;
        QTest::newRow("error without message")
            << 200 << QByteArray(R"({"errors": [{"code": 1}]})") << u"Expo ha respondido con un error (200)."_s;
        // The body is the one that succeeds in the last row, so here and in the 500 row the status
        // alone causes the failure.
        QTest::newRow("403 with data") << 403 << data << unauthorized;
        QTest::newRow("500 with data") << 500 << data << u"Expo ha respondido con un error (500)."_s;
        QTest::newRow("no viewer") << 200 << QByteArray(R"({"data": {"viewer": null}})") << unauthorized;
        // "no error" is what failureText returns when the call succeeds, which lets a good answer
        // share the table with the failures.
        QTest::newRow("viewer") << 200 << data << u"no error"_s;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // The canned answer is keyed by path. Its body travels as a string inside the fixture, so
        // it reaches the client as the row wrote it.
        load(QJsonObject{
            {u"answers"_s,
             QJsonObject{{u"/graphql"_s, QJsonObject{{u"status"_s, status}, {u"body"_s, QString::fromUtf8(body)}}}}}});
        QCOMPARE(failureText<ExpoError>(client().viewer()), text);
    }

    void theStandInTakesOnlyTheExactDocuments()
    {
        // The app a1 exists, so the failure below comes from the id asked for and not from an
        // empty fixture.
        load(QJsonObject{{u"apps"_s, QJsonObject{{u"a1"_s, QJsonObject{}}}}});
        QCOMPARE(failureText<ExpoError>(client().state(u"missing"_s)),
                 u"Expo no encuentra esa app o tu cuenta no tiene acceso."_s);
        QCOMPARE(ExpoClient::dataOf(200, R"({"data": {"x": 1}})"), (QJsonObject{{u"x"_s, 1}}));
        // A document one space off is refused.
        QNetworkAccessManager network;
        // This request is built by hand because the client sends its own fixed documents. The
        // token and content type are the right ones, which leaves the added space as the cause of
        // the 400.
        QNetworkRequest request(QUrl(m_stubs.baseUrl(ExpoStub::serviceName).toString() + u"/graphql"_s));
        request.setRawHeader("Authorization", "Bearer expo_good");
        request.setRawHeader("Content-Type", "application/json");
        const QByteArray body = QJsonDocument(QJsonObject{{u"query"_s, ExpoClient::viewerDocument + u" "_s},
                                                          {u"variables"_s, QJsonObject()}})
                                    .toJson();
        QNetworkReply *reply = network.post(request, body);
        // The reply finishes through the event loop, which QTRY_VERIFY keeps running while it
        // waits.
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QVERIFY(reply->readAll().contains("GRAPHQL_VALIDATION_FAILED"));
        // The caller owns the reply, and its body has been read by now.
        delete reply;
    }
};

TAVORN_TEST_MAIN(ExpoClientTest)
#include "tst_expoclient.moc"
