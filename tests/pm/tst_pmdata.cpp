/*
 * Checks the product manager's data from single JSON rows up to the lists that PMState offers. The
 * first tests decode PMInsight, PMComment and PMReport values directly, with no session behind
 * them. The loading tests build a SessionFixture, select a product, put rows into its test
 * backend, run loadPMData() and compare PMState's lists, the logged requests or the stored
 * defaults. Order counts there: the product is selected before the load, pages are synced before
 * comments can be asked for, and the request log is cleared just before a load whose queries are
 * checked.
 */
#include "TavornTest.h"

#include "SessionFixture.h"
#include "pm/PMState.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimeZone>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// The values of an insert, not a whole row: id, created_at and status are left to the backend. The
// tests depend on that, as they read the new id from the answer and later find such rows under
// status=eq.open.
QJsonObject insightRow(const QUuid &productID, const QString &kind, const QString &title)
{
    return {{u"product_id"_s, Uuid::lower(productID)},
            {u"kind"_s, kind},
            {u"title"_s, title},
            {u"reason"_s, u"Porque sí"_s},
            {u"action_label"_s, u"Hazlo"_s},
            {u"action_prompt"_s, u"Haz esto"_s}};
}

// A row that decodes as it stands. insightRowsDecodeStrictly() changes one key at a time in it, so
// a failure can be traced to that key. The id is in upper case here and compared with its
// lower-case spelling; both give the same QUuid.
QJsonObject fullInsight()
{
    return {{u"id"_s, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s},
            {u"product_id"_s, u"11111111-2222-3333-4444-555555555555"_s},
            {u"kind"_s, u"novedad"_s},
            {u"title"_s, u"Seguridad: claves"_s},
            {u"reason"_s, u"r"_s},
            {u"action_label"_s, u"a"_s},
            {u"action_prompt"_s, u"p"_s},
            {u"page_id"_s, QJsonValue::Null},
            {u"created_at"_s, u"2024-05-01T10:00:00.123456+02:00"_s},
            {u"status"_s, u"open"_s}};
}

// Keeps the list's order, so comparing titles checks the ranking as well as which insights are
// there.
QStringList titles(const QList<PMInsight> &insights)
{
    QStringList list;
    for (const PMInsight &insight : insights)
        list.append(insight.title);
    return list;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each one from the slot
// of the same name ending in _data, where there is one. The session tests build their own fixture,
// so no rows or defaults pass from one to the next.
class PMDataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row names one key of fullInsight() and its new value. Undefined means the key is
    // missing, Null that it is present without a value. page_id may be either, while a null title
    // or a missing reason refuses the row.
    void insightRowsDecodeStrictly_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("complete, no page") << u"page_id"_s << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("without page_id") << u"page_id"_s << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("lower-case id") << u"id"_s << QJsonValue(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s) << true;
        QTest::newRow("without reason") << u"reason"_s << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("null title") << u"title"_s << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("bad product id") << u"product_id"_s << QJsonValue(u"alfa"_s) << false;
        // Optional does not mean unchecked: a page_id that is present but is no UUID fails the row
        // instead of reading as "no page".
        QTest::newRow("bad page id") << u"page_id"_s << QJsonValue(u"alfa"_s) << false;
    }
    void insightRowsDecodeStrictly()
    {
        QFETCH(QString, change);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QJsonObject row = fullInsight();
        if (value.isUndefined())
            row.remove(change);
        else
            row.insert(change, value);
        // Both ways out check the expectation: a bad row that decodes stops at QVERIFY(decodes),
        // and a good row that throws stops in the catch.
        try {
            const PMInsight insight = PMInsight::fromJson(row);
            QVERIFY(decodes);
            QCOMPARE(insight.id, QUuid(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s));
            QCOMPARE(insight.kind, u"novedad"_s);
            // The date is compared as text, with its six decimals and its offset. Passing it
            // through a QDateTime would lose digits, since that keeps milliseconds only.
            QCOMPARE(insight.createdAt, u"2024-05-01T10:00:00.123456+02:00"_s);
            QVERIFY(!insight.pageID);
        } catch (const Json::DecodeError &) {
            QVERIFY(!decodes);
        }
    }

    // Sets one key to null in a fresh copy on each pass, so each of the five has to cause the
    // error by itself.
    void commentsNeedAllFiveKeys()
    {
        const QJsonObject row{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                              {u"page_id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                              {u"quote"_s, u"Una frase."_s},
                              {u"body"_s, u"Concreta."_s},
                              {u"created_at"_s, u"2024-05-01T10:00:00Z"_s}};
        QCOMPARE(PMComment::fromJson(row).quote, u"Una frase."_s);
        for (const QString &key : row.keys()) {
            QJsonObject missing = row;
            missing.insert(key, QJsonValue::Null);
            QVERIFY_THROWS_EXCEPTION(Json::DecodeError, (void)PMComment::fromJson(missing));
        }
    }

    // The prefix counts only as "Seguridad: ", with the capital and the blank. Titles without
    // exactly that are not security and are shown unchanged.
    void securityTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("security");
        QTest::addColumn<QString>("shown");
        // Nothing is left to show after the prefix. A null QString equals an empty one in the
        // comparison, so either answer passes.
        QTest::newRow("prefix alone") << u"Seguridad: "_s << true << QString();
        QTest::newRow("lower case") << u"seguridad: claves"_s << false << u"seguridad: claves"_s;
        QTest::newRow("no blank") << u"Seguridad:claves"_s << false << u"Seguridad:claves"_s;
        // The prefix comes off once: "Seguridad: Seguridad: x" is shown as "Seguridad: x".
        QTest::newRow("twice") << u"Seguridad: Seguridad: x"_s << true << u"Seguridad: x"_s;
    }
    void securityTitles()
    {
        QFETCH(QString, title);
        PMInsight insight;
        insight.title = title;
        QFETCH(bool, security);
        QCOMPARE(insight.isSecurity(), security);
        QTEST(insight.displayTitle(), "shown");
    }

    void reportsKeepTheirStoredForm()
    {
        // Stored dates count seconds from 978307200 after the Unix epoch. This date lies 10
        // seconds past that point, so 10.0 must be stored. The analysis "otra" is one that
        // PMAnalysis does not know.
        const PMReport report{QUuid::createUuid(), u"otra"_s, QDateTime::fromSecsSinceEpoch(978307200 + 10, Qt::UTC),
                              u"Resumen"_s, std::nullopt};
        const QByteArray data = PMReport::listToData({report});
        const QJsonObject stored = QJsonDocument::fromJson(data).array().first().toObject();
        // A report without a page leaves the key out instead of writing null.
        QVERIFY(!stored.contains(u"pageID"_s));
        QCOMPARE(stored.value(u"date"_s).toDouble(), 10.0);
        QCOMPARE(stored.value(u"id"_s).toString(), Uuid::upper(report.id));
        QCOMPARE(PMReport::listFromData(data), std::optional<QList<PMReport>>({report}));
        // An unknown analysis survives storing and reading back, as the line above shows; it just
        // has no kind().
        QVERIFY(!report.kind());
        PMReport security = report;
        security.analysis = u"security"_s;
        QCOMPARE(security.kind(), std::optional<PMAnalysis>(PMAnalysis::security));
        // One report that cannot be decoded makes the whole list unreadable, which is told apart
        // from an empty list by the missing optional.
        QVERIFY(!PMReport::listFromData(R"([{"id":"x"}])"));
    }

    // The queries go out exactly in the backend's filter form, and their
    // answers fill the lists: kinds ranked, the board kept to open insights,
    // 40 closed titles newest first, comments grouped by page.
    void loadFillsEveryListFromItsQuery()
    {
        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        const LocalPage page = LocalPage::fromServer(
            f.server.writePage(SignedInBackend::newPage(f.product.id, u"Plan"_s, u"Una frase."_s)),
            QDateTime::currentDateTimeUtc());
        // The comment query names the pages the state knows, so the page written to the server has
        // to arrive here first.
        f.sync();
        auto insert = [&](const QString &table, QJsonObject values) {
            return blockingWait(f.server.client->insert(table, values)).value(u"id"_s).toString();
        };
        // 41 closed insights and the dismissed one below make 42, more than the limit of 40, so
        // the size check further down proves the limit.
        for (int i = 0; i < 41; ++i) {
            QJsonObject closed = insightRow(f.product.id, u"idea"_s, u"Cerrado %1"_s.arg(i));
            closed.insert(u"status"_s, u"done"_s);
            insert(u"pm_insights"_s, closed);
        }
        // Inserted after the 41 others and then dismissed, so it is the newest closed title and
        // must come first. It also shows that any status other than open counts as closed.
        const QString stale = insert(u"pm_insights"_s, insightRow(f.product.id, u"idea"_s, u"Cerrado hoy"_s));
        blockingWait(f.server.client->update(u"pm_insights"_s, *Uuid::parse(stale), {{u"status"_s, u"dismissed"_s}}));
        // Inserted as Idea, Urgente 1, Revisar, Otro, Urgente 2. The list must rank urgent,
        // review, idea and then the unknown kind, with the two urgent ones in order of creation.
        insert(u"pm_insights"_s, insightRow(f.product.id, u"idea"_s, u"Idea"_s));
        const QString urgent = insert(u"pm_insights"_s, insightRow(f.product.id, u"urgent"_s, u"Urgente 1"_s));
        insert(u"pm_insights"_s, insightRow(f.product.id, u"review"_s, u"Revisar"_s));
        insert(u"pm_insights"_s, insightRow(f.product.id, u"otro"_s, u"Otro"_s));
        insert(u"pm_insights"_s, insightRow(f.product.id, u"urgent"_s, u"Urgente 2"_s));
        insert(u"pm_comments"_s,
               {{u"page_id"_s, Uuid::lower(page.id)}, {u"quote"_s, u"Una frase."_s}, {u"body"_s, u"Mejor así."_s}});
        // The stored board holds an open insight, a dismissed one and a text that is no UUID. Only
        // the first may remain after the load.
        f.defaults.setValue(PMState::boardKey(f.product.id), QStringList{urgent.toUpper(), stale.toUpper(), u"no"_s});
        // The inserts and the update above also went to paths under /rest/v1/pm_, so without this
        // they would be counted among the queries.
        f.server.backend.clearRequestLog();

        blockingWait(f.state->pm().loadPMData());

        const QString product = Uuid::lower(f.product.id);
        QStringList queries;
        for (const auto &entry : f.server.backend.requestLog().entries()) {
            if (entry.path.startsWith(u"/rest/v1/pm_"_s))
                queries.append(entry.path + u'?' + entry.query);
        }
        QCOMPARE(
            queries,
            (QStringList{
                u"/rest/v1/pm_insights?order=created_at&product_id=eq.%1&select=*&status=eq.open"_s.arg(product),
                u"/rest/v1/pm_insights?limit=40&order=created_at.desc&product_id=eq.%1&select=title&status=neq.open"_s
                    .arg(product),
                u"/rest/v1/pm_comments?order=created_at&page_id=in.(%1)&select=id,page_id,quote,body,created_at&status=eq.open"_s
                    .arg(Uuid::lower(page.id)),
            }));
        const PMState &pm = f.state->pm();
        QCOMPARE(titles(pm.pmInsights()),
                 (QStringList{u"Urgente 1"_s, u"Urgente 2"_s, u"Revisar"_s, u"Idea"_s, u"Otro"_s}));
        QCOMPARE(pm.boardInsightIDs(), QSet<QUuid>{*Uuid::parse(urgent)});
        QCOMPARE(pm.closedInsights().size(), 40);
        QCOMPARE(pm.closedInsights().first(), u"Cerrado hoy"_s);
        QCOMPARE(pm.pmComments().value(page.id).size(), 1);
        QCOMPARE(pm.pmComments().value(page.id).first().body, u"Mejor así."_s);
    }

    // A failed query keeps what the list held for the same product, but never
    // leaves another product's results on screen; a bad row fails its list.
    void aFailedStepKeepsItsProductsValueOnly()
    {
        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        blockingWait(f.server.client->insert(u"pm_insights"_s, insightRow(f.product.id, u"idea"_s, u"Alfa"_s)));
        blockingWait(f.state->pm().loadPMData());
        QCOMPARE(titles(f.state->pm().pmInsights()), QStringList{u"Alfa"_s});

        // The open and the closed insights are read from this same path, so both queries fail from
        // here on.
        f.server.backend.faults().dropAlways(u"/rest/v1/pm_insights"_s);
        blockingWait(f.state->pm().loadPMData());
        QCOMPARE(titles(f.state->pm().pmInsights()), QStringList{u"Alfa"_s});

        const Product other = f.server.addProduct(u"Beta"_s);
        f.sync();
        f.state->setSelectedProductID(other.id);
        blockingWait(f.state->pm().loadPMData());
        // Beta's queries failed too, but Alfa belongs to the other product, so the list must be
        // empty rather than kept.
        QVERIFY(f.state->pm().pmInsights().isEmpty());
        QVERIFY(f.state->pm().closedInsights().isEmpty());

        // The fault is lifted first, so that the empty list below comes from the unreadable id and
        // not from a dropped request. Nothing older can be kept either, since the load for Beta
        // emptied the list.
        f.server.backend.faults().clear();
        f.state->setSelectedProductID(f.product.id);
        f.server.backend.writeStraight(u"UPDATE pm_insights SET id = 'no-es-un-id'"_s);
        blockingWait(f.state->pm().loadPMData());
        QVERIFY(f.state->pm().pmInsights().isEmpty());
    }

    // A late answer for the product the user has left is dropped.
    void aLateAnswerForAnotherProductIsDropped()
    {
        SessionFixture f;
        f.start();
        const Product other = f.server.addProduct(u"Beta"_s);
        f.sync();
        f.state->setSelectedProductID(f.product.id);
        blockingWait(f.server.client->insert(u"pm_insights"_s, insightRow(f.product.id, u"idea"_s, u"Alfa"_s)));
        f.server.backend.hold(u"/rest/v1/pm_insights"_s);
        // Set up before the load starts, so the signal cannot be missed.
        QSignalSpy held(&f.server.backend, &devbackend::DevBackend::requestHeld);
        auto load = f.state->pm().loadPMData();
        // The request must have reached the backend before the selection changes; otherwise the
        // load might not yet have asked for the first product.
        QVERIFY(held.wait());
        f.state->setSelectedProductID(other.id);
        f.server.backend.release();
        blockingWait(std::move(load));
        QVERIFY(f.state->pm().pmInsights().isEmpty());
    }

    // 120 pages make queries of 50, 50 and 20, hence three requests. The comment hangs on the last
    // page, so the answers must be put together and not replace one another.
    void commentsGoOutFiftyPagesAtATime()
    {
        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        for (int i = 0; i < 120; ++i)
            f.server.writePage(SignedInBackend::newPage(f.product.id, u"P%1"_s.arg(i)));
        f.sync();
        QCOMPARE(f.state->pages().size(), 120);
        const QUuid last = f.state->pages().last().id;
        blockingWait(f.server.client->insert(
            u"pm_comments"_s, {{u"page_id"_s, Uuid::lower(last)}, {u"quote"_s, u"q"_s}, {u"body"_s, u"b"_s}}));
        f.server.backend.clearRequestLog();
        blockingWait(f.state->pm().loadPMData());
        QCOMPARE(f.server.requests(u"GET"_s, u"/rest/v1/pm_comments"_s).size(), 3);
        QCOMPARE(f.state->pm().pmComments().value(last).size(), 1);
    }

    void settlingChangesHereAndThenTheBackend()
    {
        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        const QString id
            = blockingWait(f.server.client->insert(u"pm_insights"_s, insightRow(f.product.id, u"idea"_s, u"Alfa"_s)))
                  .value(u"id"_s)
                  .toString();
        // The board is read from the defaults during the load, so the insight has to be stored
        // there beforehand.
        f.defaults.setValue(PMState::boardKey(f.product.id), QStringList{id.toUpper()});
        blockingWait(f.state->pm().loadPMData());
        QCOMPARE(f.state->pm().boardInsightIDs().size(), 1);
        // Settling has to reach three places: the open list, the stored board and the backend's
        // row.
        blockingWait(f.state->pm().setInsightStatus(*Uuid::parse(id), u"done"_s));
        QVERIFY(f.state->pm().pmInsights().isEmpty());
        QVERIFY(f.defaults.stringList(PMState::boardKey(f.product.id)).isEmpty());
        QCOMPARE(f.server.backend.allRows(u"pm_insights"_s).first().toObject().value(u"status"_s).toString(),
                 u"done"_s);

        // A comment on a page that the state holds no comments for. Resolving it must still send
        // the PATCH, and must not leave an empty list under that page's id.
        const PMComment orphan{QUuid::createUuid(), QUuid::createUuid(), u"q"_s, u"b"_s, u"t"_s};
        blockingWait(f.state->pm().resolveComment(orphan, true));
        QVERIFY(f.state->pm().pmComments().isEmpty());
        QCOMPARE(f.server.requests(u"PATCH"_s, u"/rest/v1/pm_comments"_s).size(), 1);
    }

    // Works without start(), because reports are read from and written to the defaults alone.
    void reportsLoadAndRemovePerProduct()
    {
        SessionFixture f;
        f.state->setSelectedProductID(f.product.id);
        const PMReport a{QUuid::createUuid(), u"weekly"_s, QDateTime::currentDateTimeUtc(), u"A"_s,
                         QUuid::createUuid()};
        const PMReport b{QUuid::createUuid(), u"risks"_s, QDateTime::currentDateTimeUtc(), u"B"_s, std::nullopt};
        // Report a is stored twice under one id. Loading keeps both copies, making 3, and removing
        // by id takes both away; the second load proves that the removal was stored.
        f.defaults.setValue(PMState::reportsKey(f.product.id), QString::fromUtf8(PMReport::listToData({a, b, a})));
        f.state->pm().loadReports();
        QCOMPARE(f.state->pm().pmReports().size(), 3);
        f.state->pm().removeReport(a.id);
        f.state->pm().loadReports();
        QCOMPARE(f.state->pm().pmReports(), QList<PMReport>{b});
        // A number is no valid id, so the stored list cannot be read. The load then shows no
        // reports instead of leaving b from the load before.
        f.defaults.setValue(PMState::reportsKey(f.product.id), u"[{\"id\": 1}]"_s);
        f.state->pm().loadReports();
        QVERIFY(f.state->pm().pmReports().isEmpty());
    }

    // The code folder is kept under the product's upper-case id, spaces and
    // all, and outlives signing out.
    void codeFolderPerProduct()
    {
        SessionFixture f;
        f.start();
        QCOMPARE(f.state->pm().repoFolder(f.product.id), std::nullopt);
        const QString folder = u"/home/ana/Mis proyectos/Gastos claros"_s;
        f.state->pm().setRepoFolder(folder, f.product.id);
        // Read under the literal key rather than through PMState, so a change to the key's form,
        // which would lose folders already stored, fails here.
        QCOMPARE(f.defaults.string(u"pm.repo."_s + Uuid::upper(f.product.id)), std::optional(folder));
        blockingWait(f.state->signOut(true));
        QCOMPARE(f.state->pm().repoFolder(f.product.id), std::optional(folder));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
TAVORN_TEST_MAIN(PMDataTest)
#include "tst_pmdata.moc"
