/*
 * Sends the backend values, sizes and connections that a well-behaved client would not, and checks
 * that each is answered with a precise refusal while the backend keeps serving. Writes go in
 * through the rows API and through the sync_page call, since both reach the same tables. After a
 * refused or mutated write the stored rows are read back through the app's own decoders, so a
 * value that slipped through would show up there. The connection tests replace the backend that
 * init started with one that has tighter limits.
 */
#include "Fuzz.h"
#include "TavornTest.h"

#include "BackendCall.h"
#include "DevBackend.h"

#include "model/PageTemplate.h"
#include "model/Product.h"
#include "model/ServerPage.h"
#include "platform/Error.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::devbackend;
using namespace tavorn::devbackend::test;

namespace {

// An 8-byte PNG signature followed by 64 bytes of filler, 72 in all. It is enough for an upload
// declared as image/png, but it is not a picture that could be drawn.
const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p');

// Every stored row of these tables reads back through the app's own
// decoders: what a client syncs can always be decoded.
QString undecodableRow(const DevBackend &backend)
{
    // Only whether fromJson throws matters, so the decoded records are discarded. The first row
    // that is refused ends the search and its message is returned; an empty string means that all
    // rows of the three tables decoded.
    try {
        for (const QJsonValue &row : backend.allRows("pages"))
            (void)ServerPage::fromJson(row.toObject());
        for (const QJsonValue &row : backend.allRows("products"))
            (void)Product::fromJson(row.toObject());
        for (const QJsonValue &row : backend.allRows("page_templates"))
            (void)PageTemplate::fromJson(row.toObject());
    } catch (const tavorn::Error &error) {
        return error.message();
    }
    return {};
}

} // namespace

// Each test starts with two signed-up users, Ana and Luis, and one product of Ana's. Tests that
// swap the backend lose all of these and have to sign up again if they need a user.
class HostileTest : public QObject, private PerTestBackend
{
    Q_OBJECT
private:
    // Id of Ana's product, under which the tests file their pages.
    QString m_product;

private Q_SLOTS:
    void init()
    {
        // The order matters: the users need a running backend, and creating the product needs the
        // session in m_ana that the sign-up sets.
        QVERIFY(startBackend());
        QVERIFY(signUpAnaAndLuis());
        m_product = m_call->createProduct(m_ana, "p");
    }

    void cleanup() { stopBackend(); }

    // Values the app's records refuse, through each way in: nothing of it is
    // stored and the answer says which column and why.
    void poisonedValuesAreRefused_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("explained");
        // Builds 19 cases: 3 ways with 4 bad values each, 1 for a title sent as a number, and 2
        // ways with 3 numbers out of range. The tag starts with the way, so a failure names its
        // route.
        for (const QString &way : {u"insert"_s, u"update"_s, u"sync_page"_s}) {
            const auto row = [&](const char *name) { return (way + u": "_s + QLatin1String(name)).toUtf8(); };
            QTest::newRow(row("status").constData()) << way << "status" << QJsonValue("bogus") << "23514"
                                                     << "must be one of";
            QTest::newRow(row("kind").constData()) << way << "kind" << QJsonValue("bogus") << "23514"
                                                   << "must be one of";
            // JSON has no literal for infinity or NaN, so they are sent as strings, which a
            // numeric column could otherwise parse into values the app refuses.
            QTest::newRow(row("position inf").constData()) << way << "position" << QJsonValue("inf") << "23514"
                                                           << "finite";
            QTest::newRow(row("position NaN").constData()) << way << "position" << QJsonValue("NaN") << "23514"
                                                           << "finite";
        }
        // REST takes a number for a text column as its text, as Postgres does.
        QTest::newRow("sync_page: title number") << u"sync_page"_s << "title" << QJsonValue(5) << "22P02"
                                                 << "";
        for (const QString &way : {u"insert"_s, u"update"_s}) {
            const auto row = [&](const char *name) { return (way + u": "_s + QLatin1String(name)).toUtf8(); };
            // The column is a signed 32-bit integer, from -2147483648 to 2147483647. The first
            // value is one past the top, the third one below the bottom and sent as text, and
            // 1e300 is far outside any integer type.
            QTest::newRow(row("number 2^31").constData()) << way << "number" << QJsonValue(2147483648.0) << "22003"
                                                          << "out of range";
            QTest::newRow(row("number 1e300").constData()) << way << "number" << QJsonValue(1e300) << "22003"
                                                           << "out of range";
            QTest::newRow(row("number text").constData()) << way << "number" << QJsonValue("-2147483649") << "22003"
                                                          << "out of range";
        }
    }

    void poisonedValuesAreRefused()
    {
        QFETCH(QString, way);
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(QString, code);
        QFETCH(QString, explained);
        const QString id = newID();
        // The smallest row that the backend accepts, so the bad field is the one thing that can
        // cause a refusal.
        const QJsonObject good{{"id", id}, {"product_id", m_product}, {"title", "Plan"}};
        Answer answer;
        if (way == u"insert") {
            QJsonObject row = good;
            // Replaces the value if the good row already has the field, and adds it otherwise.
            row.insert(field, value);
            answer = m_call->post("/rest/v1/pages", row, m_ana);
        } else if (way == u"update") {
            // A PATCH needs a row to act on, so the good one is stored first and only the bad
            // field is sent afterwards.
            QCOMPARE(m_call->post("/rest/v1/pages", good, m_ana).status, 201);
            answer = m_call->send("PATCH", "/rest/v1/pages?id=eq." + id,
                                  QJsonDocument(QJsonObject{{field, value}}).toJson(), {}, m_ana);
        } else {
            QJsonObject params = syncPageParams(id, m_product);
            // The call's parameters are the column names with p_ in front: status goes in as
            // p_status.
            params.insert(u"p_"_s + field, value);
            answer = syncPage(params, m_ana);
        }
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.object().value("code").toString(), code);
        const QString said
            = answer.object().value("message").toString() + u' ' + answer.object().value("details").toString();
        // Either spelling will do, as the message may name the column or the parameter, and it may
        // stand in the message or in the details.
        QVERIFY2(said.contains(field) || said.contains(u"p_"_s + field), qPrintable(said));
        QVERIFY2(said.contains(explained), qPrintable(said));
        QVERIFY(undecodableRow(*m_backend).isEmpty());
        // An update has its good row in the table already, so only the other two ways can expect
        // an empty table.
        if (way != u"update")
            QCOMPARE(m_backend->allRows("pages").size(), 0);
    }

    void otherRecordsAreCheckedToo()
    {
        // A file's key has to be text; here it is the number 1, nested inside an array, so the
        // check has to look into the JSON column and not only at its outer type.
        QJsonObject product{{"workspace_id", m_call->workspaceOf(m_ana)},
                            {"name", "x"},
                            {"slug", "x"},
                            {"figma_files", QJsonArray{QJsonObject{{"key", 1}}}}};
        QCOMPARE(m_call->post("/rest/v1/products", product, m_ana).status, 400);
        const QJsonObject layout{{"workspace_id", m_call->workspaceOf(m_ana)}, {"name", "x"}, {"kind", "novela"}};
        QCOMPARE(m_call->post("/rest/v1/page_templates", layout, m_ana).status, 400);
        // Layouts start out empty, so a count of 0 proves the refusal. Products cannot be counted
        // that way, because init has created one.
        QCOMPARE(m_backend->allRows("page_templates").size(), 0);
    }

    // Numbers stop at the largest integer instead of passing it; other
    // kinds go on numbering.
    void pageNumbersStayIntegers()
    {
        // The rows API lets a page state its own number, which puts the highest 32-bit value in
        // place at once. The next spec would need 2147483648, so sync_page has to refuse it.
        const QJsonObject last{{"product_id", m_product}, {"kind", "spec"}, {"number", 2147483647}};
        QCOMPARE(m_call->post("/rest/v1/pages", last, m_ana).status, 201);
        const Answer answer = syncPage(syncPageParams(newID(), m_product), m_ana);
        QCOMPARE(answer.status, 400);
        QVERIFY(answer.object().value("message").toString().contains("no page number left"));
        QJsonObject doc = syncPageParams(newID(), m_product);
        // Each kind counts by itself, so a doc still gets a number although the specs have run
        // out.
        doc.insert("p_kind", "doc");
        QCOMPARE(syncPage(doc, m_ana).status, 200);
    }

    // Another user's page as a parent is refused exactly as a page that does
    // not exist, so the answer tells nothing of other accounts.
    void aParentMustBeTheUsersOwnPage()
    {
        const QString theirs = newID();
        const QString luisProduct = m_call->createProduct(m_luis, "l");
        QCOMPARE(syncPage(syncPageParams(theirs, luisProduct), m_luis).status, 200);
        // One parent exists but belongs to Luis, the other does not exist at all. Both have to
        // give the same 409 and the foreign key code 23503, through sync_page and through the rows
        // API alike.
        for (const QString &parent : {theirs, newID()}) {
            QJsonObject params = syncPageParams(newID(), m_product);
            params.insert("p_parent_id", parent);
            const Answer viaSync = syncPage(params, m_ana);
            const Answer viaRest
                = m_call->post("/rest/v1/pages", QJsonObject{{"product_id", m_product}, {"parent_id", parent}}, m_ana);
            for (const Answer &answer : {viaSync, viaRest}) {
                QCOMPARE(answer.status, 409);
                QCOMPARE(answer.object().value("code").toString(), "23503");
            }
        }
        // The counterpart: with a parent of her own the same call works, so the refusals above are
        // about ownership and not about the parameter.
        const QString mine = newID();
        QCOMPARE(syncPage(syncPageParams(mine, m_product), m_ana).status, 200);
        QJsonObject child = syncPageParams(newID(), m_product);
        child.insert("p_parent_id", mine);
        QCOMPARE(syncPage(child, m_ana).object().value("parent_id").toString(), mine);
    }

    void timestampsBefore1970KeepTheirFraction()
    {
        // This moment is -0.75 s from the epoch. It has to be split as second -1 plus 0.25;
        // rounding toward zero would give second 0 and a negative fraction, and so a wrong text.
        const QJsonObject row{{"product_id", m_product}, {"created_at", "1969-12-31T23:59:59.25Z"}};
        // The Prefer header asks for the stored row in the answer, and the Accept header for a
        // single object instead of an array of one.
        const Answer answer
            = m_call->post("/rest/v1/pages?select=created_at", row, m_ana,
                           {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(answer.status, 201);
        QCOMPARE(answer.object().value("created_at").toString(), "1969-12-31T23:59:59.250000+00:00");
    }

    // A body over the limit is answered 413 as soon as it passes it; the
    // backend goes on serving.
    void oversizedRequestsAreCutShort()
    {
        // Limits are set before start. The users and product from init lived in the old backend,
        // and the old m_call was made for it, so the client, the user and the product are made
        // anew.
        m_backend = std::make_unique<DevBackend>();
        m_backend->setConnectionLimits({64 * 1024, 120'000});
        QVERIFY(m_backend->start());
        m_call = std::make_unique<BackendCall>(*m_backend);
        const QString token = m_call->signUp("eva@example.com");
        const QString product = m_call->createProduct(token, "e");

        // Announces a megabyte and sends a tenth of it: the answer comes
        // without the rest.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_backend->port());
        QVERIFY(socket.waitForConnected(5000));
        // A raw socket is used because it can stop halfway through a body. It announces 1048576
        // bytes and sends 102400, which is over the limit of 65536 but far from complete, so an
        // answer can only come from counting while reading.
        socket.write("POST /rest/v1/rpc/sync_page HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: "
                     + m_backend->anonKey().toUtf8() + "\r\nAuthorization: Bearer " + token.toUtf8()
                     + "\r\nContent-Type: application/json\r\nContent-Length: 1048576\r\n\r\n"
                     + QByteArray(100 * 1024, ' '));
        QTRY_VERIFY_WITH_TIMEOUT(socket.bytesAvailable() > 0, 5000);
        const QByteArray answer = socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.constData());
        // The backend also has to close the connection, since the rest of the announced body could
        // still follow on it.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);

        QCOMPARE(syncPage(syncPageParams(newID(), product), token).status, 200);
    }

    void idleConnectionsAreClosed()
    {
        m_backend = std::make_unique<DevBackend>();
        m_backend->setConnectionLimits({16 * 1024 * 1024, 200});
        QVERIFY(m_backend->start());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_backend->port());
        QVERIFY(socket.waitForConnected(5000));
        // The blank line that ends the headers is missing, so the request stays incomplete and
        // there is nothing to answer. Only the idle limit of 200 can end the connection within the
        // wait.
        socket.write("GET /rest/v1/pages HTTP/1.1\r\nHost: 127.0.0.1\r\n"); // and never the rest
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    }

    void signInMailsAreRateLimitedPerAddress()
    {
        int accepted = 0;
        Answer last;
        // Mails 1 to 30 are accepted and number 31 is refused, which leaves the refusal in last.
        // The call to another address afterwards shows that the count is kept per address.
        for (int i = 0; i < 31; ++i) {
            last = m_call->post("/auth/v1/otp", QJsonObject{{"email", "diana@example.com"}});
            accepted += last.status == 200 ? 1 : 0;
        }
        QCOMPARE(accepted, 30);
        QCOMPARE(last.status, 429);
        QCOMPARE(last.object().value("error_code").toString(), "over_email_send_rate_limit");
        QCOMPARE(m_call->post("/auth/v1/otp", QJsonObject{{"email", "otra@example.com"}}).status, 200);
    }

    // Names of any length the key allows, and names that are folders of one
    // another, are all stored and read back.
    void storageNamesNeverFailTheFileSystem()
    {
        const QString folder = "page-images/" + m_call->workspaceOf(m_ana) + "/";
        // Used directly as paths, the first name would be a file and the second would need it as a
        // folder. The third has 304 characters in its last part, more than the 255 that common
        // file systems allow.
        const QStringList names{folder + "a", folder + "a/b.png", folder + QString(300, u'n') + ".png"};
        for (const QString &name : names) {
            const Answer stored
                = m_call->send("POST", "/storage/v1/object/" + name, png, {{"Content-Type", "image/png"}}, m_ana);
            QCOMPARE(stored.status, 200);
        }
        // Read back only once all are stored, so a name that overwrote an earlier one would be
        // noticed. The public path needs no token.
        for (const QString &name : names)
            QCOMPARE(m_call->get("/storage/v1/object/public/" + name).body, png);
    }

    // The fuzz harness of the row endpoints: mutated sync_page and insert
    // bodies never make the backend fail (5xx) or store a row the app's
    // decoders refuse.
    void mutatedWritesAreAnsweredAndNeverStoredBroken()
    {
        const QJsonObject params = syncPageParams(newID(), m_product);
        const QByteArray sync = QJsonDocument(params).toJson(QJsonDocument::Compact);
        const QByteArray insert
            = QJsonDocument(
                  QJsonObject{
                      {"product_id", m_product}, {"title", "x"}, {"number", 3}, {"position", 2.5}, {"status", "draft"}})
                  .toJson(QJsonDocument::Compact);
        // The fuzzer starts from two valid bodies and a list of fragments chosen to hurt: a number
        // too large for a double, one past the 32-bit range, the texts for infinity and NaN, an
        // escaped null character, a time before 1970 and a real product id.
        tavorn::test::Fuzzer fuzzer({sync, insert},
                                    {"null", "true", "1e400", "-1", "2147483648", "\"inf\"", "\"NaN\"", "[]", "{}",
                                     "\"bogus\"", "\"\\u0000\"", "\"1969-12-31T23:59:59.5Z\"", m_product.toUtf8()});
        int answered = 0;
        fuzzer.run(
            [&](const QByteArray &body) {
                // Only the sync_page body has names starting with p_; product_id does not contain
                // that text. A mutation may still send a body to the other endpoint, which has to
                // cope with it as well.
                const bool toSync = body.contains("p_");
                const Answer answer
                    = m_call->send("POST", toSync ? "/rest/v1/rpc/sync_page" : "/rest/v1/pages", body, {}, m_ana);
                // Status 0 means that the connection gave no answer. QFAIL returns from the
                // lambda, so such a body is not counted as answered.
                if (answer.status == 0 || answer.status >= 500)
                    QFAIL(qPrintable(u"%1 for %2"_s.arg(answer.status).arg(QString::fromUtf8(body))));
                ++answered;
            },
            1.5);
        // Guards against a run that made no calls and would pass without having tested anything.
        QVERIFY(answered > 0);
        // Looks at the tables once, after the run, because many mutated bodies are still valid and
        // do store rows.
        const QString broken = undecodableRow(*m_backend);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }
};

TAVORN_TEST_MAIN(HostileTest)
#include "tst_hostile.moc"
