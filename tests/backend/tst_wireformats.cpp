/*
 * Pins the formats exchanged with the backend: how error answers become a SupabaseError, which
 * failures count as offline, how a session is stored and read from a token answer, and how request
 * URLs are encoded. The tests call static functions and constructors directly with literal bytes,
 * so no server or network is involved. Table-driven cases keep one rule per row, and the expected
 * texts are exact because the app shows or stores them as they are.
 */
#include "TavornTest.h"

#include "backend/QueryString.h"
#include "backend/Session.h"
#include "backend/SupabaseClient.h"
#include "backend/SupabaseError.h"
#include "platform/Json.h"
#include "platform/NetworkError.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

using namespace tavorn;

// QTest::addColumn and QFETCH pass values through QVariant, which needs this type registered.
Q_DECLARE_METATYPE(std::optional<QString>)

class WireFormatsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The code is the text in `error_code`, or else the text in `code`, or else none. The message
    // is looked for in a fixed order of keys, and when none gives a text, a general sentence with
    // the status takes its place.
    void errorBodies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("auth service: numeric code, text error_code")
            << 400 << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
            << std::optional<QString>(u"invalid_credentials"_s) << u"Invalid login credentials"_s;
        QTest::newRow("row service")
            << 409 << QByteArray(R"json({"code":"23505","message":"duplicate key value","details":"Key (slug)"})json")
            << std::optional<QString>(u"23505"_s) << u"duplicate key value"_s;
        QTest::newRow("oauth style") << 400
                                     << QByteArray(
                                            R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})")
                                     << std::optional<QString>() << u"Invalid Refresh Token"_s;
        QTest::newRow("only error") << 403 << QByteArray(R"({"error":"forbidden"})") << std::optional<QString>()
                                    << u"forbidden"_s;
        QTest::newRow("msg before message")
            << 400 << QByteArray(R"({"message":"second","msg":"first"})") << std::optional<QString>() << u"first"_s;
        // The first key present decides, even if its value is no text. Here `msg` is 7, so the
        // search stops and the general sentence is used, although `message` holds a string.
        QTest::newRow("numeric msg hides the rest")
            << 400 << QByteArray(R"({"msg":7,"message":"ignored","error":"ignored"})") << std::optional<QString>()
            << u"Error del servidor (400)."_s;
        QTest::newRow("null message hides the rest") << 500 << QByteArray(R"({"message":null,"error":"x"})")
                                                     << std::optional<QString>() << u"Error del servidor (500)."_s;
        // The code follows another rule than the message: a value of the wrong type is passed
        // over, and the next key is tried.
        QTest::newRow("numeric error_code falls back to code")
            << 400 << QByteArray(R"({"error_code":12,"code":"PGRST116","message":"no rows"})")
            << std::optional<QString>(u"PGRST116"_s) << u"no rows"_s;
        QTest::newRow("html page") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                   << std::optional<QString>() << u"Error del servidor (502)."_s;
        QTest::newRow("empty body") << 503 << QByteArray() << std::optional<QString>()
                                    << u"Error del servidor (503)."_s;
        // Valid JSON, but not an object, so it has no keys to read and is treated like a body that
        // cannot be parsed.
        QTest::newRow("array body") << 400 << QByteArray(R"(["msg"])") << std::optional<QString>()
                                    << u"Error del servidor (400)."_s;
    }
    void errorBodies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, message);
        const SupabaseError error = SupabaseError::fromAnswer(status, body);
        QVERIFY(error.kind() == SupabaseError::Case::http);
        QCOMPARE(error.status(), status);
        QCOMPARE(error.postgresCode(), code);
        QCOMPARE(error.message(), message);
    }

    void fixedErrorTexts()
    {
        QCOMPARE(SupabaseError::notConfigured().message(), u"Falta configurar Supabase en la app."_s);
        QCOMPARE(SupabaseError::notSignedIn().message(), u"Tu sesión ha caducado. Vuelve a entrar."_s);
        QVERIFY(!SupabaseError::notSignedIn().postgresCode());
    }

    void offlineIsAnyTransportFailureButACancel()
    {
        using Code = NetworkError::Code;
        // A failed secure connection and an unknown error count as offline too, since in none of
        // these cases did an answer arrive.
        for (Code code : {Code::timedOut, Code::notConnectedToInternet, Code::cannotFindHost, Code::cannotConnectToHost,
                          Code::networkConnectionLost, Code::secureConnectionFailed, Code::unknown})
            QVERIFY(isOffline(NetworkError(code)));
        // A cancelled request says nothing about the network, so it must not put the app into its
        // offline state.
        QVERIFY(!isOffline(NetworkError(Code::cancelled)));
        QVERIFY(!isOffline(SupabaseError::fromAnswer(500, "{}")));
        // The type of the error decides, not its words: an answer that says "no connection" still
        // came from a server.
        QVERIFY(!isOffline(SupabaseError::fromAnswer(401, R"({"msg":"no connection"})")));
        QVERIFY(!isOffline(Json::DecodeError(u"x"_s)));
        QVERIFY(!isOffline(std::make_exception_ptr(SupabaseError::notSignedIn())));
        QVERIFY(isOffline(std::make_exception_ptr(NetworkError(Code::timedOut))));

        // Qt ends a time-out and an abort with the same error; only our own
        // flag tells them apart.
        QCOMPARE(NetworkError::codeFor(QNetworkReply::OperationCanceledError, false), Code::cancelled);
        QCOMPARE(NetworkError::codeFor(QNetworkReply::OperationCanceledError, true), Code::timedOut);
        QCOMPARE(NetworkError::codeFor(QNetworkReply::ConnectionRefusedError, false), Code::cannotConnectToHost);
    }

    void sessionStoredForm()
    {
        // The time has 123 milliseconds and the email is empty, so the round trip also shows that
        // neither a fraction nor an empty text gets lost.
        const Session session{u"access"_s, u"refresh"_s, QDateTime::fromMSecsSinceEpoch(1714557600123LL, Qt::UTC),
                              QUuid::fromString(u"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s), u""_s};
        const QJsonObject json = session.toJson();
        QCOMPARE(json.keys(),
                 (QStringList{u"accessToken"_s, u"email"_s, u"expiresAt"_s, u"refreshToken"_s, u"userID"_s}));
        QCOMPARE(json.value(u"userID").toString(), u"0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21"_s);
        // The stored time counts seconds from the start of 2001 in UTC, which is 978307200 in Unix
        // time: 1714557600.123 - 978307200 = 736250400.123. Any other starting point would make
        // stored sessions expire at the wrong moment.
        QCOMPARE(json.value(u"expiresAt").toDouble(), 736250400.123);
        QCOMPARE(Session::fromJson(json), session);
        // Each key is taken out in turn, and each time reading must fail. An empty email is
        // allowed, but a missing one is not.
        for (const QString &key : json.keys()) {
            QJsonObject missing = json;
            missing.remove(key);
            QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Session::fromJson(missing));
        }
    }

    void tokenAnswer()
    {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1714557600000LL, Qt::UTC);
        const Session session = Session::fromTokenResponse(
            R"({"access_token":"a","refresh_token":"r","expires_in":3600.5,"token_type":"bearer",
                "user":{"id":"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21","email":"ana@example.com"}})",
            now);
        // The lifetime is added to the `now` passed in, and its fraction counts: 3600.5 seconds
        // are 3,600,500 milliseconds.
        QCOMPARE(session.expiresAt, now.addMSecs(3600500));
        QCOMPARE(session.email, u"ana@example.com"_s);
        QCOMPARE(session.userID.toString(QUuid::WithoutBraces), u"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s);

        const QByteArray nullEmail
            = R"({"access_token":"a","refresh_token":"r","expires_in":60,"user":{"id":"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21","email":null}})";
        // A null email is accepted and read as an empty string, while the tokens and the user id
        // have to be there.
        QCOMPARE(Session::fromTokenResponse(nullEmail, now).email, QString());
        QVERIFY_THROWS_EXCEPTION(
            Json::DecodeError,
            Session::fromTokenResponse(R"({"access_token":"a","expires_in":60,"user":{"id":"x"}})", now));
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Session::fromTokenResponse(R"({"user":{}})", now));
    }

    void restQueryIsSortedByName()
    {
        const QUrl base(u"https://x.example"_s);
        const QString id = u"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s;
        // The parameters go in as select, order, product_id and come out by name as order,
        // product_id, select, so the same query gives the same URL whatever order the caller used.
        QCOMPARE(SupabaseClient::restURL(
                     base, u"pages"_s,
                     {{u"select"_s, u"*"_s}, {u"order"_s, u"position"_s}, {u"product_id"_s, u"eq."_s + id}})
                     .toString(QUrl::FullyEncoded),
                 u"https://x.example/rest/v1/pages?order=position&product_id=eq."_s + id + u"&select=*"_s);
        // A base address that ends in a slash must not lead to a double slash before the path.
        QCOMPARE(SupabaseClient::restURL(QUrl(u"https://x.example/"_s), u"pages"_s, {}).toString(QUrl::FullyEncoded),
                 u"https://x.example/rest/v1/pages"_s);
        // A backend under a path keeps it.
        QCOMPARE(SupabaseClient::restURL(QUrl(u"http://127.0.0.1:9/base/"_s), u"pages"_s, {{u"limit"_s, u"30"_s}})
                     .toString(QUrl::FullyEncoded),
                 u"http://127.0.0.1:9/base/rest/v1/pages?limit=30"_s);
    }

    void queryValuesCannotChangeTheQuery_data()
    {
        QTest::addColumn<QString>("value");
        // Many servers read a plain plus in a query as a space, so it has to travel as %2B to
        // arrive as a plus.
        QTest::newRow("plus") << u"eq.a+b"_s;
        QTest::newRow("ampersand and equals") << u"eq.x&user_id=eq.other"_s;
        QTest::newRow("hash") << u"eq.#fragment"_s;
        QTest::newRow("comma in a list") << u"in.(a,b)"_s;
        QTest::newRow("percent and space") << u"eq.100% seguro"_s;
        QTest::newRow("non-ASCII") << u"eq.Área ñ"_s;
    }
    void queryValuesCannotChangeTheQuery()
    {
        QFETCH(QString, value);
        const QUrl url = SupabaseClient::restURL(QUrl(u"https://x.example"_s), u"pages"_s,
                                                 {{u"title"_s, value}, {u"select"_s, u"id,title"_s}});
        const QByteArray wire = url.toEncoded();
        // Nothing of the value leaks into the query's own syntax...
        QCOMPARE(wire.count('&'), 1);
        QCOMPARE(wire.count('='), 2);
        QVERIFY(!wire.contains('#'));
        QVERIFY(!wire.contains('+'));
        QVERIFY(!wire.contains(','));
        // ...and the server, decoding once, reads back exactly the value.
        const QUrlQuery read(QUrl::fromEncoded(wire));
        // A value encoded twice would pass the counts above but fail here, because one decoding
        // would leave percent codes in it.
        QCOMPARE(read.queryItemValue(u"title"_s, QUrl::FullyDecoded), value);
        QCOMPARE(read.queryItemValue(u"select"_s, QUrl::FullyDecoded), u"id,title"_s);
    }

    void pathSegmentsStayWhole()
    {
        // Each list entry is one path segment. The slash, question mark and hash in the second are
        // encoded as %2F, %3F and %23; left plain, they would split the segment or start a query
        // or fragment.
        const QUrl url = QueryString::appendingPath(QUrl(u"https://x.example"_s), {u"rest"_s, u"a/b?c#d"_s});
        QCOMPARE(url.toString(QUrl::FullyEncoded), u"https://x.example/rest/a%2Fb%3Fc%23d"_s);
    }
};

TAVORN_TEST_MAIN(WireFormatsTest)
#include "tst_wireformats.moc"
