/*
 * Drives the backend's REST interface as two signed-up users, Ana and Luis, and checks the status,
 * error code and rows each request gives. Requests go through m_call with a user's session, or
 * through syncPage for page writes, while m_backend looks behind the interface: it counts stored
 * rows, holds requests back, caps reads and runs SQL directly. Each test gets its own start and
 * sign-up from init, and the exact row counts rely on that. The later tests cover what depends on
 * timing: the size of the write-ahead log and the order of writes that arrive together.
 */
#include "TavornTest.h"

#include "BackendCall.h"
#include "DevBackend.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>

#include <QUrl>
#include <array>

using namespace Qt::StringLiterals;

using namespace tavorn::devbackend;
using namespace tavorn::devbackend::test;

namespace {

// Asks for the affected rows in the answer; a plain insert is answered with an empty body.
const QList<std::pair<QByteArray, QByteArray>> representation{{"Prefer", "return=representation"}};
// The Accept type turns the usual array into one bare object, and a result without a row then
// becomes a 406 instead of an empty array.
const QList<std::pair<QByteArray, QByteArray>> oneObject{{"Prefer", "return=representation"},
                                                         {"Accept", "application/vnd.pgrst.object+json"}};

// Letters, digits and "-._~" stay as they are and the rest becomes UTF-8 percent codes, so "a&b=c"
// turns into "a%26b%3Dc". The result is pure ASCII, which is why Latin-1 is enough to convert it.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Sets the two fields these tests vary and leaves the others at their defaults. The default kind
// is one the backend accepts; "nada" and "novela" are used below as kinds it refuses.
QJsonObject pageParams(const QString &id, const QString &product, const QString &title, const QString &kind = "spec")
{
    PageFields fields;
    fields.title = title;
    fields.kind = kind;
    return syncPageParams(id, product, fields);
}

} // namespace

class RowsTest : public QObject, private PerTestBackend
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so rows written
    // for one data row must not be counted on in the next.
    void init()
    {
        QVERIFY(startBackend());
        QVERIFY(signUpAnaAndLuis());
    }

    void cleanup() { stopBackend(); }

    void oneUsersRowsAreInvisibleToAnother()
    {
        const QString product = m_call->createProduct(m_ana, "de-ana");
        QVERIFY(!product.isEmpty());
        const QString page = newID();
        QCOMPARE(syncPage(pageParams(page, product, "Plan"), m_ana).status, 200);

        // Rows of another user are left out of the result, not refused: the answer is an empty
        // array. Two users have signed up, yet Luis gets a single workspace.
        QCOMPARE(m_call->get("/rest/v1/products?select=id", m_luis).array().size(), 0);
        QCOMPARE(m_call->get("/rest/v1/pages?select=id&id=eq." + page, m_luis).array().size(), 0);
        QCOMPARE(m_call->get("/rest/v1/workspaces?select=id", m_luis).array().size(), 1);
        // The public key alone sees nothing.
        QCOMPARE(m_call->get("/rest/v1/products?select=id").array().size(), 0);

        // Changing or deleting them touches nothing.
        QCOMPARE(m_call->send("PATCH", "/rest/v1/products?id=eq." + product, R"({"name":"mío"})", {}, m_luis).status,
                 204);
        QCOMPARE(m_call->send("DELETE", "/rest/v1/pages?id=in.(" + page + ")", {}, {}, m_luis).status, 204);
        // The 204s above say nothing about whether a row was touched, since a filter that matches
        // no visible row gets the same status. Reading as Ana is what proves her rows are
        // unchanged.
        QCOMPARE(
            m_call->get("/rest/v1/products?select=name", m_ana).array().first().toObject().value("name").toString(),
            "de-ana");
        QCOMPARE(m_call->get("/rest/v1/pages?select=id", m_ana).array().size(), 1);

        // Nor can rows be put into another user's workspace or product.
        const QJsonObject intruder{
            {"workspace_id", m_call->workspaceOf(m_ana)}, {"name", "x"}, {"slug", "x"}, {"icon", "x"}};
        // Unlike an update that finds no row, an insert has a definite target, so it is refused
        // openly with 42501, PostgreSQL's code for insufficient privilege.
        const Answer insert = m_call->post("/rest/v1/products", intruder, m_luis);
        QCOMPARE(insert.status, 403);
        QCOMPARE(insert.object().value("code").toString(), "42501");
        QCOMPARE(syncPage(pageParams(newID(), product, "Ajena"), m_luis).status, 403);
        // The product is Luis's own here, but the id is that of Ana's page. As the call updates a
        // page whose id exists, the owner of the stored page has to be checked as well as the
        // product named in the request.
        QCOMPARE(syncPage(pageParams(page, m_call->createProduct(m_luis, "de-luis"), "Robada"), m_luis).status, 403);
        // The row itself belongs to Luis, so the filter finds it; it is the new workspace value
        // that must be refused. Checking just the old row would let a product be moved to Ana.
        const Answer moved = m_call->send(
            "PATCH", "/rest/v1/products?id=eq." + m_call->createProduct(m_luis, "otro"),
            QJsonDocument(QJsonObject{{"workspace_id", m_call->workspaceOf(m_ana)}}).toJson(), {}, m_luis);
        QCOMPARE(moved.status, 403);
        // Still Ana's one page: neither refused sync left a row behind.
        QCOMPARE(m_backend->allRows("pages").size(), 1);
    }

    // Each name holds characters with a meaning of their own in a URL or in the filter syntax.
    // Splitting on them after decoding, or decoding twice, would change the name or cut it short.
    void filterValuesArePercentDecoded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plus") << "uno+dos";
        QTest::newRow("ampersand and equals") << "a&b=c";
        QTest::newRow("hash and comma") << "#1, el primero";
        QTest::newRow("accents and dot") << "Ñandú v1.0";
        QTest::newRow("parentheses") << "(beta)";
    }

    void filterValuesArePercentDecoded()
    {
        QFETCH(QString, name);
        const QString workspace = m_call->workspaceOf(m_ana);
        // The second row is a decoy. With it, an eq filter that is ignored gives two rows instead
        // of one, and neq has exactly one row to return.
        for (const QString &each : {name, u"señuelo"_s}) {
            // Slugs must be unique, so each is made from its name's hash.
            const QJsonObject row{
                {"workspace_id", workspace}, {"name", each}, {"slug", QString::number(qHash(each))}, {"icon", "x"}};
            QCOMPARE(m_call->post("/rest/v1/products", row, m_ana).status, 201);
        }
        const Answer eq = m_call->get("/rest/v1/products?select=name&name=eq." + encoded(name), m_ana);
        QCOMPARE(eq.status, 200);
        QCOMPARE(eq.array().size(), 1);
        QCOMPARE(eq.array().first().toObject().value("name").toString(), name);

        const Answer neq = m_call->get("/rest/v1/products?select=name&name=neq." + encoded(name), m_ana);
        QCOMPARE(neq.array().size(), 1);
        QCOMPARE(neq.array().first().toObject().value("name").toString(), "señuelo");

        // Quotes keep commas and parentheses inside one list value: ("#1, el primero",nada) has
        // two entries, whereas without quotes the comma would make three. No row is called "nada",
        // so one match is expected.
        const QString quoted = "\"" + QString(name).replace("\"", "\\\"") + "\"";
        const Answer in
            = m_call->get("/rest/v1/products?select=name&name=in." + encoded("(" + quoted + ",nada)"), m_ana);
        QCOMPARE(in.array().size(), 1);
    }

    void aPlusThatIsNotEncodedIsASpace()
    {
        const QJsonObject row{
            {"workspace_id", m_call->workspaceOf(m_ana)}, {"name", "uno dos"}, {"slug", "a"}, {"icon", "x"}};
        QCOMPARE(m_call->post("/rest/v1/products", row, m_ana).status, 201);
        // The stored name has a space. "uno+dos" decodes to it and matches, while %2B stands for a
        // real plus and finds nothing.
        QCOMPARE(m_call->get("/rest/v1/products?name=eq.uno+dos", m_ana).array().size(), 1);
        QCOMPARE(m_call->get("/rest/v1/products?name=eq.uno%2Bdos", m_ana).array().size(), 0);
    }

    void uniqueClashAnswers23505()
    {
        QVERIFY(!m_call->createProduct(m_ana, "tavorn").isEmpty());
        // The address is unique across users too.
        const QJsonObject row{
            {"workspace_id", m_call->workspaceOf(m_luis)}, {"name", "Otro"}, {"slug", "tavorn"}, {"icon", "x"}};
        // Luis cannot see Ana's product, yet its slug still blocks his. Uniqueness is checked over
        // all stored rows, not over those visible to the caller.
        const Answer clash = m_call->post("/rest/v1/products?select=id", row, m_luis, oneObject);
        QCOMPARE(clash.status, 409);
        const QJsonObject body = clash.object();
        // 23505 is PostgreSQL's code for a unique violation. The constraint name in the message
        // and the key in the details tell which column clashed.
        QCOMPARE(body.value("code").toString(), "23505");
        QVERIFY(body.value("message").toString().contains("products_slug_key"));
        QCOMPARE(body.value("details").toString(), "Key (slug)=(tavorn) already exists.");
        QVERIFY(body.contains("hint"));
        QCOMPARE(m_call->get("/rest/v1/products", m_luis).array().size(), 0);
    }

    void writesAnswerAsPreferred()
    {
        const QString workspace = m_call->workspaceOf(m_ana);
        const QJsonObject row{{"workspace_id", workspace}, {"name", "Uno"}, {"slug", "uno"}, {"icon", "x"}};
        // Sent without a Prefer header, so success shows in the status alone.
        const Answer minimal = m_call->post("/rest/v1/products", row, m_ana);
        QCOMPARE(minimal.status, 201);
        QVERIFY(minimal.body.isEmpty());

        // Same row with another slug, as repeating "uno" would clash.
        QJsonObject second = row;
        second.insert("slug", "dos");
        const Answer object
            = m_call->post("/rest/v1/products?select=id,slug,figma_files,logo_url", second, m_ana, oneObject);
        QCOMPARE(object.status, 201);
        QCOMPARE(object.object().value("slug").toString(), "dos");
        QCOMPARE(object.object().value("figma_files").toArray(), QJsonArray());
        // A missing key would read as undefined, for which isNull() is false, so this also proves
        // that the column was sent, with null as its value.
        QVERIFY(object.object().value("logo_url").isNull());
        // The select list also shapes what a write returns: four columns asked for, four keys
        // back.
        QCOMPARE(object.object().keys().size(), 4);
        const QString id = object.object().value("id").toString();

        // The id is sent in upper case to show that UUIDs match whatever their case. A 204 would
        // also come back if nothing matched, so the proof is the name "Dos" in the listing below.
        const Answer patched = m_call->send("PATCH", "/rest/v1/products?id=eq." + id.toUpper(),
                                            R"({"logo_url":null,"name":"Dos"})", {{"Prefer", "return=minimal"}}, m_ana);
        QCOMPARE(patched.status, 204);
        // Descending by name puts "Uno" before "Dos", the reverse of what ascending order would
        // give.
        const Answer listed = m_call->get("/rest/v1/products?select=name&order=name.desc", m_ana, representation);
        QCOMPARE(listed.array().first().toObject().value("name").toString(), "Uno");
        QCOMPARE(listed.array().last().toObject().value("name").toString(), "Dos");

        const Answer none = m_call->get("/rest/v1/products?id=eq." + newID(), m_ana,
                                        {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(none.status, 406);
        QCOMPARE(none.object().value("code").toString(), "PGRST116");
    }

    // Each row is one request with the status and code it must get. The five-character codes are
    // PostgreSQL's own; those starting with PGRST are PostgREST's.
    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown table") << QByteArray("GET") << "/rest/v1/nothing" << QByteArray() << 404 << "PGRST205";
        QTest::newRow("unknown column") << QByteArray("GET") << "/rest/v1/pages?select=id,secret" << QByteArray() << 400
                                        << "42703";
        // Answered just like a column that does not exist, so the reply does not reveal that the
        // hash is stored.
        QTest::newRow("hidden column") << QByteArray("GET") << "/rest/v1/access_tokens?select=token_hash"
                                       << QByteArray() << 400 << "42703";
        QTest::newRow("bad uuid") << QByteArray("GET") << "/rest/v1/pages?id=eq.abc" << QByteArray() << 400 << "22P02";
        QTest::newRow("unknown operator")
            << QByteArray("GET") << "/rest/v1/pages?id=like.abc" << QByteArray() << 400 << "PGRST100";
        QTest::newRow("unknown write column")
            << QByteArray("POST") << "/rest/v1/products" << QByteArray(R"({"nope":1})") << 400 << "PGRST204";
        // WS stands for Ana's workspace id. Qt Test builds these rows before init has run, when
        // nobody has signed up yet, so the test itself fills it in.
        QTest::newRow("missing required") << QByteArray("POST") << "/rest/v1/page_templates"
                                          << QByteArray(R"({"workspace_id":"WS","kind":"doc"})") << 400 << "23502";
        QTest::newRow("bad json") << QByteArray("POST") << "/rest/v1/products" << QByteArray("{") << 400 << "PGRST102";
        // A delete needs a filter; without one it would reach all the pages the caller can see.
        QTest::newRow("delete without filter")
            << QByteArray("DELETE") << "/rest/v1/pages" << QByteArray() << 400 << "21000";
        QTest::newRow("unknown function")
            << QByteArray("POST") << "/rest/v1/rpc/drop_all" << QByteArray("{}") << 404 << "PGRST202";
    }

    void refusedRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Changes just the bodies that contain WS and leaves the others as they are.
        body.replace("WS", m_call->workspaceOf(m_ana).toUtf8());
        const Answer answer = m_call->send(method, path, body, {}, m_ana);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.object().value("code").toString(), code);
        QVERIFY(answer.object().contains("message"));
    }

    void syncPageUpsertsByID()
    {
        const QString product = m_call->createProduct(m_ana, "p");
        // Sent in upper case and expected back in lower case: ids are stored in one form, so the
        // second sync below, which sends upper case again, finds the same page.
        const QString id = newID().toUpper();
        const Answer created = syncPage(pageParams(id, product, "Plan de lanzamiento"), m_ana);
        QCOMPARE(created.status, 200);
        const QJsonObject first = created.object();
        QCOMPARE(first.value("id").toString(), id.toLower());
        QCOMPARE(first.value("slug").toString(), "plan-de-lanzamiento");
        QCOMPARE(first.value("number").toInt(), 1);
        QVERIFY(first.value("written_by").isNull());
        // Six decimals and a fixed offset give each time the same width, so comparing two of them
        // as text, as done further down, also orders them in time.
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+00:00$)")
                    .match(first.value("edited_at").toString())
                    .hasMatch());

        QJsonObject edit = pageParams(id, product, "Plan de lanzamiento");
        edit.insert("p_content", "texto nuevo");
        edit.insert("p_related", QJsonArray{newID().toUpper()});
        // Tells the backend which version this edit started from. Here it is the newest one; an
        // older base is tried in pageWritesArrivingTogetherKeepTheirOrderAndStandAlone.
        edit.insert("p_base_edited_at", first.value("edited_at"));
        const QJsonObject second = syncPage(edit, m_ana).object();
        QCOMPARE(second.value("content").toString(), "texto nuevo");
        QCOMPARE(second.value("number").toInt(), 1);
        QVERIFY(second.value("edited_at").toString() > first.value("edited_at").toString());
        // Ids inside the related list are put in lower case too, not just the page's own.
        QCOMPARE(second.value("related").toArray().first().toString(),
                 edit.value("p_related").toArray().first().toString().toLower());

        // Numbers count per kind; slugs stay unique in the product.
        QCOMPARE(syncPage(pageParams(newID(), product, "Plan de lanzamiento"), m_ana).object().value("number").toInt(),
                 2);
        // The third page with this title but the first of its kind: its number starts again at 1,
        // while its slug gets the suffix 3 because slugs are shared between kinds.
        const QJsonObject decision
            = syncPage(pageParams(newID(), product, "Plan de lanzamiento", "decision"), m_ana).object();
        QCOMPARE(decision.value("number").toInt(), 1);
        QCOMPARE(decision.value("slug").toString(), "plan-de-lanzamiento-3");
        // Four syncs succeeded but there are three pages, since the edit rewrote the first one.
        QCOMPARE(m_backend->allRows("pages").size(), 3);

        QCOMPARE(syncPage(pageParams(newID(), product, "x", "novela"), m_ana).status, 400);
    }

    // SQLite reuses the write-ahead log from its start after each automatic
    // checkpoint; a checkpoint kept from running makes it grow by every write.
    void theWriteAheadLogStaysBoundedUnderRewrites()
    {
        const QString product = m_call->createProduct(m_ana, "p");
        const QString id = newID();
        const QString log = m_backend->dataDir() + u"/backend.sqlite3-wal"_s;
        PageFields fields;
        for (int i = 0; i < 1000; ++i) {
            // The letter changes with each round, so no rewrite repeats the content before it and
            // each one has something new to log.
            fields.content = QString(5000, QChar(u'a' + i % 26));
            QCOMPARE(syncPage(syncPageParams(id, product, fields), m_ana).status, 200);
        }
        // A thousand logged rewrites of 5 KB would be tens of MB.
        QVERIFY2(QFileInfo(log).size() < 8 * 1024 * 1024, qPrintable(QString::number(QFileInfo(log).size())));
    }

    // Commits that follow each other closely leave the checkpoints in the
    // background no moment to start the log anew: the writer bounds it then.
    void theWriteAheadLogStaysBoundedUnderSteadyWrites()
    {
        // Measured while the backend is still running, because SQLite normally deletes this file
        // when the last connection closes.
        const QString log = m_backend->dataDir() + u"/backend.sqlite3-wal"_s;
        // A table of its own, written with plain SQL, so that no HTTP round trip leaves a pause
        // between commits.
        m_backend->writeStraight(u"CREATE TABLE steady (n INTEGER PRIMARY KEY, body TEXT)"_s);
        for (int i = 0; i < 3000; ++i) {
            // Ten keys are replaced over and over, so the table holds about 50 KB of text while
            // 3000 × 5000 bytes, 15 MB, pass through the log. That is well over the 8 MB limit, so
            // a log that was never restarted would fail the check.
            m_backend->writeStraight(u"INSERT OR REPLACE INTO steady VALUES (?, ?)"_s,
                                     {i % 10, QString(5000, QChar(u'a' + i % 26))});
        }
        QVERIFY2(QFileInfo(log).size() < 8 * 1024 * 1024, qPrintable(QString::number(QFileInfo(log).size())));
    }

    // Page writes that arrive together commit as one transaction, in arrival
    // order: each sees the writes before it, a request of another kind
    // sees those that arrived before it, and a refused write undoes only its
    // own changes, the history row it had already kept too.
    void pageWritesArrivingTogetherKeepTheirOrderAndStandAlone()
    {
        const QString product = m_call->createProduct(m_ana, "p");
        const QString kept = newID();
        QCOMPARE(syncPage(pageParams(kept, product, "Plan"), m_ana).status, 200);
        const QString fresh = newID();
        // The base is far older than the time stored for the page, so this counts as an edit of an
        // outdated copy, the case in which a history row is kept.
        PageFields olderCopy;
        olderCopy.title = u"Plan cambiado"_s;
        olderCopy.base = u"2020-01-01T00:00:00.000000+00:00"_s;
        QJsonObject orphan = syncPageParams(kept, product, olderCopy);
        orphan.insert("p_parent_id", newID()); // refused once the history row is kept
        // Refused for its kind, a second way to fail in the same group.
        const QJsonObject badKind = pageParams(newID(), product, "Tipo", "nada");

        // Both routes are held before anything is sent, so the read waits in line with the writes
        // instead of overtaking them.
        m_backend->hold("POST /rest/v1/rpc/sync_page");
        m_backend->hold("GET /rest/v1/pages");
        // Sends one request and returns once the backend holds it. Requests started together may
        // travel on different connections and arrive in any order, and the expectations below
        // depend on the order.
        const auto send = [&](const QByteArray &method, const QString &path, const QJsonObject &body = {}) {
            const int before = m_backend->heldCount();
            QNetworkReply *reply
                = m_call->start(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(),
                                {{"Accept", "application/vnd.pgrst.object+json"}}, m_ana);
            // One at a time: they are handled in the order they arrived.
            (void)QTest::qWaitFor([&] { return m_backend->heldCount() == before + 1; });
            return reply;
        };
        QNetworkReply *created = send("POST", u"/rest/v1/rpc/sync_page"_s, pageParams(fresh, product, "Uno"));
        QNetworkReply *read = send("GET", u"/rest/v1/pages?select=title&id=eq."_s + fresh);
        QNetworkReply *renamed = send("POST", u"/rest/v1/rpc/sync_page"_s, pageParams(fresh, product, "Dos"));
        QNetworkReply *refused = send("POST", u"/rest/v1/rpc/sync_page"_s, orphan);
        QNetworkReply *unknownKind = send("POST", u"/rest/v1/rpc/sync_page"_s, badKind);
        // Catches a send whose wait ran out, as its result is not looked at there: four writes and
        // one read must be waiting before the release.
        QCOMPARE(m_backend->heldCount(), 5);
        m_backend->release();

        const Answer first = BackendCall::wait(created);
        QCOMPARE(first.status, 200);
        const Answer seen = BackendCall::wait(read);
        QCOMPARE(seen.status, 200);
        // The read arrived between the two writes of this page, so it must see "Uno" even though
        // "Dos" was already waiting behind it.
        QCOMPARE(seen.object().value("title").toString(), u"Uno"_s);
        const Answer second = BackendCall::wait(renamed);
        QCOMPARE(second.status, 200);
        QCOMPARE(second.object().value("title").toString(), u"Dos"_s);
        // An equal number shows that the second write updated the page the first one had just
        // made.
        QCOMPARE(second.object().value("number"), first.object().value("number"));
        // The parent id is new and names no page. This failure and the next must not undo the
        // writes that share their transaction.
        QCOMPARE(BackendCall::wait(refused).status, 409);
        QCOMPARE(BackendCall::wait(unknownKind).status, 400);

        QStringList titles;
        for (const QJsonValue &row : m_backend->allRows("pages"))
            titles.append(row["title"].toString());
        // The check is about which titles exist, so it does not depend on the order of the rows.
        titles.sort();
        // "Plan" kept its title although the refused write had changed it, and "Tipo" was never
        // stored.
        QCOMPARE(titles, (QStringList{"Dos", "Plan"}));
        // The history row made for the refused write is gone with it.
        QCOMPARE(m_backend->allRows("page_versions").size(), 0);
    }

    // Writes commit beside the requests that keep coming: each write is
    // answered with its own row, and a read sent after a write's answer
    // sees that write, while the writes of other pages are being committed.
    void answersAndReadsFollowTheWritesOfManyClients()
    {
        const QString product = m_call->createProduct(m_ana, "p");
        constexpr int clients = 12;
        // The two pages swap roles each round: in round 3 a client writes page 1 and reads page 0,
        // which it wrote in round 2.
        QList<std::array<QString, 2>> pages; // each client writes one while the other is read
        for (int i = 0; i < clients; ++i)
            pages.append({newID(), newID()});
        const auto text = [](int client, int round) { return u"cliente %1 vuelta %2"_s.arg(client).arg(round); };
        for (int round = 0; round < 8; ++round) {
            QList<QNetworkReply *> writes;
            QList<QNetworkReply *> reads;
            for (int i = 0; i < clients; ++i) {
                PageFields fields;
                fields.content = text(i, round);
                const QJsonObject params = syncPageParams(pages[i][round % 2], product, fields);
                writes.append(
                    m_call->start("POST", u"/rest/v1/rpc/sync_page"_s, QJsonDocument(params).toJson(), {}, m_ana));
                // Nothing has been written before round 0, so reads stays empty then and is not
                // indexed below.
                if (round > 0) {
                    reads.append(m_call->start("GET",
                                               u"/rest/v1/pages?select=content&id=eq."_s + pages[i][1 - round % 2], {},
                                               {{"Accept", "application/vnd.pgrst.object+json"}}, m_ana));
                }
            }
            // Waiting starts once the whole round is on its way, up to 24 requests at once. It
            // ends when all are answered, so the next round's reads are sent after the writes they
            // expect to see.
            for (int i = 0; i < clients; ++i) {
                const Answer written = BackendCall::wait(writes[i]);
                QCOMPARE(written.status, 200);
                QCOMPARE(written.object().value("id").toString(), pages[i][round % 2]);
                // The text names client and round, so an answer mixed up with another client's
                // write would show here.
                QCOMPARE(written.object().value("content").toString(), text(i, round));
                if (round > 0)
                    QCOMPARE(BackendCall::wait(reads[i]).object().value("content").toString(), text(i, round - 1));
            }
        }
        // 96 writes in all, but on 24 ids: each page is created once and then rewritten three
        // times.
        QCOMPARE(m_backend->allRows("pages").size(), 2 * clients);
    }

    void deletingAProductDeletesItsPages()
    {
        const QString product = m_call->createProduct(m_ana, "p");
        QCOMPARE(syncPage(pageParams(newID(), product, "Uno"), m_ana).status, 200);
        // The request names just the product; its page has to go with it.
        QCOMPARE(m_call->send("DELETE", "/rest/v1/products?id=eq." + product, {}, {}, m_ana).status, 204);
        QCOMPARE(m_backend->allRows("pages").size(), 0);
    }

    void accessTokensKeepTheirSecret()
    {
        const Answer created = m_call->post("/rest/v1/rpc/create_access_token",
                                            QJsonObject{{"token_name", "Claude"}, {"writable", true}}, m_ana,
                                            {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(created.status, 200);
        // The answer to the creation carries the token itself; the listings below must not.
        const QString token = created.object().value("token").toString();
        QVERIFY(token.size() > 40);
        const QJsonArray listed
            = m_call
                  ->get(
                      "/rest/v1/access_tokens?select=id,name,hint,created_at,last_used_at,can_write&order=created_at.desc",
                      m_ana)
                  .array();
        QCOMPARE(listed.size(), 1);
        const QJsonObject row = listed.first().toObject();
        QCOMPARE(row.value("id"), created.object().value("id"));
        QCOMPARE(row.value("can_write").toBool(), true);
        QVERIFY(row.value("last_used_at").isNull());
        // No select list here, so whatever columns the backend sends by default are searched for
        // the token.
        QVERIFY(!m_call->get("/rest/v1/access_tokens", m_ana).body.contains(token.toUtf8()));
        QCOMPARE(m_call->get("/rest/v1/access_tokens", m_luis).array().size(), 0);
    }

    // A token's scope is fixed when it is made: its owner cannot turn a
    // read-only token writable (nor a writable one read-only) over REST.
    void accessTokenScopeIsFixed()
    {
        const Answer created = m_call->post("/rest/v1/rpc/create_access_token",
                                            QJsonObject{{"token_name", "Cursor"}, {"writable", false}}, m_ana,
                                            {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(created.status, 200);
        const QString id = created.object().value("id").toString();
        // The second change adds a harmless new name. The request is refused as a whole, so the
        // name must not be saved either, which the read below confirms.
        for (const char *change : {R"({"can_write":true})", R"({"name":"otro","can_write":true})"}) {
            const Answer patched = m_call->send("PATCH", "/rest/v1/access_tokens?id=eq." + id, change, {}, m_ana);
            QCOMPARE(patched.status, 403);
            QCOMPARE(patched.object().value("code").toString(), u"42501"_s);
        }
        const QJsonObject row
            = m_call->get("/rest/v1/access_tokens?select=name,can_write", m_ana).array()[0].toObject();
        // With true as the fallback, a missing value fails the check instead of passing for false.
        QCOMPARE(row.value("can_write").toBool(true), false);
        QCOMPARE(row.value("name").toString(), u"Cursor"_s);
    }

    void rowCapLimitsReads()
    {
        const QString workspace = m_call->workspaceOf(m_ana);
        for (int i = 0; i < 5; ++i)
            m_call->post("/rest/v1/page_templates",
                         QJsonObject{{"workspace_id", workspace}, {"name", QString::number(i)}, {"kind", "doc"}},
                         m_ana);
        // Set lower than the five templates just made, so a read without a limit must be cut.
        m_backend->setMaxRows(3);
        const Answer capped = m_call->get("/rest/v1/page_templates?select=name&order=name", m_ana);
        QCOMPARE(capped.array().size(), 3);
        // The range gives the first and last row, counted from 0, and the star stands for a total
        // that was not counted. The client can tell from it which rows it got.
        QCOMPARE(capped.header("Content-Range"), "0-2/*");
        // The cap limits how many rows one answer holds, not how far a read may reach: an offset
        // of 3 still gives the fourth and fifth rows.
        QCOMPARE(m_call->get("/rest/v1/page_templates?limit=2&offset=3", m_ana).array().size(), 2);
    }
};

TAVORN_TEST_MAIN(RowsTest)
#include "tst_rows.moc"
