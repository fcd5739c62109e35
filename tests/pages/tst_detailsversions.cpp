/*
 * Checks a page's version history from two sides: the panel model that loads and shows the
 * versions, and the restore path that swaps an old text in without losing an edit not yet sent.
 * Rows are written on the fixture's server first and reach the local store through a sync, so the
 * helpers have to run after start(). A restore that replaces unsent text leaves that text in the
 * store as a kept version, and a later sync turns it into a page_versions row. The tests read the
 * store, the pending count and the server's rows to follow it along that path.
 */
#include "TavornTest.h"

#include "SessionFixture.h"
#include "pages/DetailsPanelContent.h"
#include "pages/DetailsPanelModel.h"
#include "pages/PageVersions.h"
#include "platform/Uuid.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

const QString versionsPath = u"/rest/v1/page_versions"_s;

// A page written by another device, downloaded by a sync.
LocalPage uploadedPage(SessionFixture &f, const QString &title, const QString &content)
{
    // The row is written on the server's side, so the local store knows nothing of it until the
    // sync; looking the page up before that would find no copy.
    const ServerPage row = f.server.writePage(SignedInBackend::newPage(f.product.id, title, content));
    f.sync();
    return f.page(row.id);
}

PageVersion keepOnServer(SessionFixture &f, const QUuid &pageID, const QString &title, const QString &content)
{
    const QJsonObject values{{u"page_id"_s, Uuid::lower(pageID)}, {u"title"_s, title}, {u"content"_s, content}};
    // The version is built from what insert returns, because the values sent carry no id of their
    // own.
    return PageVersion::fromJson(blockingWait(f.server.client->insert(u"page_versions"_s, values)));
}

QStringList versionContents(SessionFixture &f, const QUuid &pageID)
{
    QStringList contents;
    for (const PageVersion &version : blockingWait(f.state->pageVersions().loadVersions(pageID)))
        contents.append(version.content);
    // Sorting makes the comparison independent of load order, so the expected lists in the tests
    // must be written in sorted order too.
    contents.sort();
    return contents;
}

} // namespace

class DetailsVersionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aPageNeverUploadedAsksNothing()
    {
        SessionFixture f;
        f.start();
        // The page is neither stored nor written on the server, which is what makes it count as
        // never uploaded.
        LocalPage page = SignedInBackend::newPage(f.product.id, u"Borrador"_s);
        DetailsPanelModel model(*f.state);
        // True before the first load, so an empty list at this point is not taken for a page
        // without versions.
        QVERIFY(model.loadingVersions()); // before any load
        blockingWait(model.loadVersions(page));
        QCOMPARE(model.versionsError(), DetailsPanelContent::neverUploaded);
        QVERIFY(model.versions().isEmpty());
        // The message must come from a local decision: no GET may have reached the versions path.
        QVERIFY(f.server.requests(u"GET"_s, versionsPath).isEmpty());
    }

    void failuresKeepTheEarlierList_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("message");
        QTest::newRow("no connection") << true << DetailsPanelContent::offline;
        QTest::newRow("refused") << false << DetailsPanelContent::loadFailure;
    }

    void failuresKeepTheEarlierList()
    {
        QFETCH(bool, offline);
        QFETCH(QString, message);
        SessionFixture f;
        f.start();
        const LocalPage page = uploadedPage(f, u"Plan"_s, u"tres"_s);
        keepOnServer(f, page.id, u"Plan"_s, u"uno"_s);
        keepOnServer(f, page.id, u"Plan"_s, u"dos"_s);

        DetailsPanelModel model(*f.state);
        blockingWait(model.loadVersions(page));
        // The page's current text, "tres", is not a version; the list holds "uno" and "dos".
        QCOMPARE(model.versions().size(), 2);
        QVERIFY(!model.versionsError());

        // Both branches break the second load. The 500 is set for the next matching GET, and the
        // trailing * lets the path match with a query after it. That load uses the fault up, so
        // the third one succeeds in either row.
        if (offline)
            f.goOffline();
        else
            f.server.backend.faults().failNext(u"GET "_s + versionsPath + u"*"_s, 500);
        blockingWait(model.loadVersions(page));
        QCOMPARE(model.versionsError(), message);
        QCOMPARE(model.versions().size(), 2);
        QVERIFY(!model.loadingVersions());

        // The next load that works clears the message.
        f.goOnline();
        blockingWait(model.loadVersions(page));
        QVERIFY(!model.versionsError());
    }

    void showingAnotherPageLoadsItsVersionsOnce()
    {
        SessionFixture f;
        f.start();
        const LocalPage first = uploadedPage(f, u"Uno"_s, u"a"_s);
        const LocalPage second = uploadedPage(f, u"Dos"_s, u"b"_s);
        keepOnServer(f, second.id, u"Dos"_s, u"antes"_s);
        DetailsPanelModel model(*f.state);
        model.showPage(first);
        // showPage returns before its load ends, so the test has to wait for the flag to drop.
        QTRY_VERIFY(!model.loadingVersions());
        QVERIFY(model.versions().isEmpty());
        LocalPage edited = first;
        edited.content = u"a y más"_s;
        model.showPage(edited); // the same page: no load
        model.showPage(second);
        QTRY_COMPARE(model.versions().size(), 1);
        // Three calls to showPage give two requests, one for each page id; the edited copy of the
        // first page adds none.
        QCOMPARE(f.server.requests(u"GET"_s, versionsPath).size(), 2);
    }

    void restoringKeepsTheUnsentEditInTheHistory()
    {
        SessionFixture f;
        f.start();
        const LocalPage page = uploadedPage(f, u"Plan"_s, u"lo subido"_s);
        const PageVersion old = keepOnServer(f, page.id, u"Plan"_s, u"lo de antes"_s);
        // Saving locally without a sync leaves the page dirty, the condition under which restore
        // has something to keep.
        f.state->saveLocal(page.id, u"Plan"_s, u"lo subido y sin enviar"_s);
        QVERIFY(f.page(page.id).dirty);

        blockingWait(f.state->pageVersions().restore(old, page.id));
        QCOMPARE(f.page(page.id).content, u"lo de antes"_s);
        QCOMPARE(f.store().keptVersions().size(), 1);
        QCOMPARE(f.store().keptVersions().first().content, u"lo subido y sin enviar"_s);
        QCOMPARE(f.state->pendingCount(), 2); // the page and the kept text

        f.sync();
        QVERIFY(f.store().keptVersions().isEmpty());
        QCOMPARE(f.state->pendingCount(), 0);
        QCOMPARE(f.server.serverRow(page.id)->value(u"content"_s).toString(), u"lo de antes"_s);
        // "lo subido" is absent: the history holds the version restored from and the unsent edit,
        // not the uploaded text that the restore replaced.
        QCOMPARE(versionContents(f, page.id), (QStringList{u"lo de antes"_s, u"lo subido y sin enviar"_s}));
    }

    void aKeptTextWaitsForTheConnection()
    {
        SessionFixture f;
        f.start();
        const LocalPage page = uploadedPage(f, u"Plan"_s, u"uno"_s);
        const PageVersion old = keepOnServer(f, page.id, u"Plan"_s, u"cero"_s);
        f.state->saveLocal(page.id, u"Plan"_s, u"uno y dos"_s);
        f.goOffline();
        // Restoring works offline, since the version passed in already holds the text; the
        // replaced edit waits in the store.
        blockingWait(f.state->pageVersions().restore(old, page.id));
        f.sync();
        QCOMPARE(f.state->syncStatus(), SyncStatus::offline());
        QCOMPARE(f.store().keptVersions().size(), 1);
        // It survives a restart of the application.
        QCOMPARE(LocalStore(f.server.userID).keptVersions(), f.store().keptVersions());

        f.goOnline();
        f.sync();
        QVERIFY(f.store().keptVersions().isEmpty());
        QCOMPARE(versionContents(f, page.id), (QStringList{u"cero"_s, u"uno y dos"_s}));
    }

    void restoringAPageWithoutUnsentEditsKeepsNothing()
    {
        SessionFixture f;
        f.start();
        const LocalPage page = uploadedPage(f, u"Plan"_s, u"uno"_s);
        const PageVersion old = keepOnServer(f, page.id, u"Plan"_s, u"cero"_s);
        // "uno" is already on the server and the page is clean, so replacing it loses nothing and
        // no kept version is made.
        blockingWait(f.state->pageVersions().restore(old, page.id));
        QCOMPARE(f.page(page.id).content, u"cero"_s);
        QVERIFY(f.store().keptVersions().isEmpty());
    }

    void aKeptTextSentTwiceMakesOneVersion()
    {
        SessionFixture f;
        f.start();
        const LocalPage page = uploadedPage(f, u"Plan"_s, u"uno"_s);
        // The id is chosen here, before sending, so both sends carry the same one and the second
        // can be recognised as a repeat.
        const KeptVersion kept{QUuid::createUuid(), page.id, u"Plan"_s, u"uno bis"_s, f.clock.now()};
        f.store().keepVersion(kept);
        f.sync();
        // Its answer was lost: kept again, sent again.
        f.store().keepVersion(kept);
        f.sync();
        QVERIFY(f.store().keptVersions().isEmpty());
        // The repeated send must end as a success, or the kept text would stay queued and the
        // status would show a failure.
        QCOMPARE(f.state->syncStatus(), SyncStatus::idle());
        QCOMPARE(versionContents(f, page.id), QStringList{u"uno bis"_s});
    }
};

TAVORN_TEST_MAIN(DetailsVersionsTest)
#include "tst_detailsversions.moc"
