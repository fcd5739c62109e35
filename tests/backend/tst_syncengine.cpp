/*
 * Runs whole SyncEngine passes between a development backend and a local store, then compares the
 * pages, the server rows, the request log and the reported remote changes. Each test builds its
 * own Fixture, seeds either side, and calls run() for one blocking pass, whose failure comes back
 * as an exception. Tests about races hold a request with runUntilHeld, change the store while it
 * is under way, and must release the backend before they join the pass. Failures are scripted
 * ahead of the pass they are meant to hit, and the engine's clock moves only when a test advances
 * it.
 */
#include "TavornTest.h"

#include "SignedInBackend.h"
#include "backend/LocalStore.h"
#include "backend/PushRefusals.h"
#include "backend/SupabaseError.h"
#include "backend/SyncEngine.h"
#include "platform/NetworkError.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// Members initialise in the order written: the store needs the user id and the product needs a
// server, so `server` must stay first. The hook in engine() captures `this`, so a fixture may not
// move or die while one of its engines is in use.
struct Fixture
{
    SignedInBackend server;
    LocalStore store{server.userID};
    ManualClock clock;
    Product product = server.addProduct(u"Alfa"_s);
    // Ids in the order the hook reported them. They add up over all the passes of a test, since
    // nothing here clears the list.
    QList<QUuid> remoteChanges;

    // Builds a fresh engine on each call, over the same client, store and clock. Whatever one pass
    // has to remember for the next, such as the wait after a refused push, therefore has to
    // outlive the engine object.
    SyncEngine engine()
    {
        SyncEngine::Hooks hooks;
        hooks.remoteChange = [this](const QUuid &id) { remoteChanges.append(id); };
        return SyncEngine(*server.client, store, clock, hooks);
    }

    void run()
    {
        // The engine is a named local so that it lives until the blocking wait is over. An
        // exception from the pass leaves through this call, and the tests that expect a failure
        // catch it there.
        SyncEngine pass = engine();
        blockingWait(pass.run());
    }

    // Starts a pass and returns once the backend holds its first request
    // matching `pattern`.
    SharedTask<void> runUntilHeld(SyncEngine &pass, const QString &pattern)
    {
        // The hold and the spy must both be in place before the pass starts; a signal sent before
        // the spy exists would be missed, and the wait would run out. The caller keeps `pass`
        // alive until the returned task is joined.
        server.backend.hold(pattern);
        QSignalSpy held(&server.backend, &devbackend::DevBackend::requestHeld);
        SharedTask<void> running = SharedTask<void>::start(pass.run());
        // After five seconds without a match the test fails with an exception, so a pattern that
        // fits no request cannot hang the run.
        if (!held.wait(5000))
            throw std::runtime_error("nothing was held");
        return running;
    }

    // An unknown id gives a default-made page and no error, so a test that cares whether the page
    // exists asks contains() as well.
    LocalPage local(const QUuid &id) const { return store.pages().value(id); }

    // Makes what an editor would save: new text, dirty, and a revision one higher. It works on its
    // own copy, so nothing reaches the store until the caller puts the result there.
    LocalPage edited(LocalPage page, const QString &content) const
    {
        page.content = content;
        page.dirty = true;
        page.revision += 1;
        return page;
    }

    ~Fixture()
    {
        // Pending writes are finished first, so that none lands after the erase and leaves data
        // behind. Both steps run in the destructor body, while `server` and `store` still exist.
        store.finishWrites();
        LocalStore::erase(server.userID);
    }
};

// Counts the commas between the brackets and adds one: "id=in.(a,b,c)" has two commas, so three
// ids. The query must contain such a list with at least one id, because an empty list would also
// count as one.
int idsIn(const devbackend::LoggedRequest &request)
{
    const qsizetype start = request.query.indexOf(QLatin1String("id=in.("));
    const qsizetype end = request.query.indexOf(u')', start);
    return int(request.query.mid(start, end - start).count(u',')) + 1;
}

} // namespace

class SyncEngineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dirtyPagesGoOutParentsFirstAndComeBackClean()
    {
        Fixture f;
        const ServerPage parent = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Raíz"_s));
        // This pass brings the parent into the store, so the pages below can refer to a page both
        // sides know.
        f.run();
        QVERIFY(f.store.pages().contains(parent.id));

        // Nested at position 1, top-level at 5: the top-level page goes first
        // and so takes the first spec number.
        const LocalPage nested
            = SignedInBackend::newPage(f.product.id, u"Hija"_s, u"# Hija"_s, parent.id, 1, PageKind::spec);
        LocalPage top
            = SignedInBackend::newPage(f.product.id, u"Arriba del todo"_s, u"texto"_s, std::nullopt, 5, PageKind::spec);
        top.area = u"Pagos"_s;
        top.related = {parent.id};
        f.store.put(nested);
        f.store.put(top);
        f.run();

        const LocalPage sentTop = f.local(top.id);
        QVERIFY(!sentTop.dirty);
        QCOMPARE(sentTop.revision, 1);
        QCOMPARE(sentTop.number, std::optional<int>(1));
        QCOMPARE(f.local(nested.id).number, std::optional<int>(2));
        QCOMPARE(sentTop.slug, u"arriba-del-todo"_s);
        QCOMPARE(sentTop.content, u"texto"_s);
        QCOMPARE(sentTop.related, QList<QUuid>{parent.id});
        // The base of the next edit is the server's text, microseconds and all.
        const QJsonObject row = *f.server.serverRow(top.id);
        // The time stays text because a QDateTime holds only milliseconds. A round trip through
        // one would lose the last three of the six digits checked next, and the base would no
        // longer equal the server's value.
        QCOMPARE(sentTop.serverEditedAt, std::optional<QString>(row.value(u"edited_at"_s).toString()));
        QVERIFY2(sentTop.serverEditedAt->contains(QRegularExpression(u"\\.\\d{6}"_s)),
                 qPrintable(*sentTop.serverEditedAt));
        QCOMPARE(row.value(u"area"_s).toString(), u"Pagos"_s);
        QCOMPARE(f.server.serverRow(nested.id)->value(u"parent_id"_s).toString(), Uuid::lower(parent.id));
        // A page that comes back just as it was sent is no remote change, so no editor is told to
        // reload.
        QVERIFY(f.remoteChanges.isEmpty());
    }

    void editDuringUploadStaysDirty_data()
    {
        QTest::addColumn<bool>("serverTakesItAsSent");
        QTest::newRow("server echoes what was sent") << true;
        QTest::newRow("server merged another change") << false;
    }
    // With base revision r, "dos" is stored as r+1 and sent, and "tres" becomes r+2 while that
    // request is held. The answer belongs to r+1, so it may not clear the dirty mark or touch the
    // newer text.
    void editDuringUploadStaysDirty()
    {
        QFETCH(bool, serverTakesItAsSent);
        Fixture f;
        const ServerPage row = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Notas"_s, u"uno"_s));
        f.run();
        const LocalPage base = f.local(row.id);
        f.store.put(f.edited(base, u"dos"_s));

        SyncEngine pass = f.engine();
        SharedTask<void> running = f.runUntilHeld(pass, u"POST /rest/v1/rpc/sync_page"_s);
        f.store.put(f.edited(f.local(row.id), u"tres"_s)); // typed while "dos" is on its way
        if (!serverTakesItAsSent)
            f.server.backend.rewriteNextSyncPage(Uuid::lower(row.id), QJsonObject{{"title", "Notas (editado)"}});
        f.server.backend.release();
        blockingWait(running.join());

        const LocalPage after = f.local(row.id);
        QVERIFY(after.dirty);
        QCOMPARE(after.content, u"tres"_s);
        QCOMPARE(after.revision, base.revision + 2);
        const QString serverEditedAt = f.server.serverRow(row.id)->value(u"edited_at"_s).toString();
        // The base moves on only if the server took "dos" as sent. If it merged something else,
        // the local page lacks that merge, so the old base has to stay; taking the new time would
        // claim a version this machine never saw.
        QCOMPARE(*after.serverEditedAt, serverTakesItAsSent ? serverEditedAt : *base.serverEditedAt);
        QVERIFY(f.remoteChanges.isEmpty());

        f.run(); // the next pass sends the newer edit
        QVERIFY(!f.local(row.id).dirty);
        QCOMPARE(f.server.serverRow(row.id)->value(u"content"_s).toString(), u"tres"_s);
        QCOMPARE(f.server.serverRow(row.id)->value(u"title"_s).toString(), u"Notas"_s);
    }

    // Nothing is typed during this upload, so the answer may replace the page as a whole. Its
    // title differs from the one sent, which makes it a remote change and calls the hook, unlike a
    // plain echo.
    void serverVersionReplacesAnUneditedPage()
    {
        Fixture f;
        const LocalPage page = SignedInBackend::newPage(f.product.id, u"Plan"_s, u"a"_s);
        f.store.put(page);
        f.server.backend.rewriteNextSyncPage(Uuid::lower(page.id), QJsonObject{{"title", "Plan B"}});
        f.run();
        QCOMPARE(f.local(page.id).title, u"Plan B"_s);
        QVERIFY(!f.local(page.id).dirty);
        QCOMPARE(f.remoteChanges, QList<QUuid>{page.id});
    }

    void pageDeletedDuringItsUploadIsDeletedNextPass()
    {
        Fixture f;
        const LocalPage page = SignedInBackend::newPage(f.product.id, u"Efímera"_s);
        f.store.put(page);
        SyncEngine pass = f.engine();
        SharedTask<void> running = f.runUntilHeld(pass, u"POST /rest/v1/rpc/sync_page"_s);
        // Only remove() is called here, not markDeleted(), yet the id has to be pending once the
        // pass ends. The upload under way still creates the row, and if the deletion were
        // forgotten a later page list would bring the page back.
        f.store.remove(page.id);
        f.server.backend.release();
        blockingWait(running.join());
        QVERIFY(f.store.pendingDeletes().contains(page.id));
        QVERIFY(f.server.serverRow(page.id)); // written by the call that was under way

        f.run();
        QVERIFY(!f.server.serverRow(page.id));
        QVERIFY(f.store.pendingDeletes().isEmpty());
        QVERIFY(!f.store.pages().contains(page.id));
    }

    void deletionsAreClearedOnlyForWhatWasSent()
    {
        Fixture f;
        const ServerPage a = f.server.writePage(SignedInBackend::newPage(f.product.id, u"A"_s));
        const ServerPage b = f.server.writePage(SignedInBackend::newPage(f.product.id, u"B"_s));
        const ServerPage c = f.server.writePage(SignedInBackend::newPage(f.product.id, u"C"_s));
        f.run();
        // The log also holds the first pass, so it is emptied before the pass whose requests are
        // counted.
        f.server.backend.clearRequestLog();
        f.run();
        QCOMPARE(f.server.requests(u"DELETE"_s, u"/rest/v1/pages"_s).size(), 0); // nothing queued, nothing sent

        // The two calls do different work: remove() takes the page out of the store, and
        // markDeleted() queues its id for the server.
        f.store.remove(a.id);
        f.store.markDeleted(a.id);
        f.store.remove(b.id);
        f.store.markDeleted(b.id);
        const LocalPage dirty = f.edited(f.local(c.id), u"cambiado"_s);
        // With a dirty page waiting, the count of zero uploads below means something: the pass had
        // a page to send and stopped before it.
        f.store.put(dirty);

        // A refused deletion keeps every id pending and ends the pass before
        // any page is sent.
        f.server.backend.faults().failNext(u"DELETE /rest/v1/pages"_s, 500);
        f.server.backend.clearRequestLog();
        QVERIFY_THROWS_EXCEPTION(SupabaseError, f.run());
        QCOMPARE(f.store.pendingDeletes(), (QSet<QUuid>{a.id, b.id}));
        QCOMPARE(f.server.requests(u"POST"_s, u"/rest/v1/rpc/sync_page"_s).size(), 0);

        // One queued while the request is under way stays for the next pass.
        SyncEngine pass = f.engine();
        SharedTask<void> running = f.runUntilHeld(pass, u"DELETE /rest/v1/pages"_s);
        f.store.remove(c.id);
        f.store.markDeleted(c.id);
        f.server.backend.release();
        blockingWait(running.join());
        // The request carried a and b, and c joined the queue while it was held. Clearing just the
        // ids that were sent leaves c; emptying the whole queue would lose that deletion and leave
        // its row on the server.
        QCOMPARE(f.store.pendingDeletes(), QSet<QUuid>{c.id});
        QVERIFY(!f.server.serverRow(a.id) && !f.server.serverRow(b.id));
        QVERIFY(f.server.serverRow(c.id));
        f.run();
        QVERIFY(!f.server.serverRow(c.id));
    }

    void deletionsGoInBatchesOfFifty()
    {
        Fixture f;
        QList<QUuid> ids;
        for (int i = 0; i < 120; ++i)
            ids.append(f.server.writePage(SignedInBackend::newPage(f.product.id, u"P%1"_s.arg(i))).id);
        f.run();
        for (const QUuid &id : std::as_const(ids)) {
            f.store.remove(id);
            f.store.markDeleted(id);
        }
        f.server.backend.clearRequestLog();
        f.run();
        const auto deletions = f.server.requests(u"DELETE"_s, u"/rest/v1/pages"_s);
        QCOMPARE(deletions.size(), 3);
        // 120 ids split into 50, 50 and a last batch of 20. The order of the batches is checked
        // too.
        QCOMPARE((QList<int>{idsIn(deletions[0]), idsIn(deletions[1]), idsIn(deletions[2])}), (QList<int>{50, 50, 20}));
        // Fifty ids of 36 characters and 49 commas come to about 1,850 characters, so a full batch
        // stays under this limit. A larger batch size has to be weighed against it.
        for (const auto &request : deletions)
            QVERIFY(request.query.size() < 4096); // well under the 8 KB request lines proxies take
        QVERIFY(f.store.pendingDeletes().isEmpty());
        QVERIFY(f.server.backend.allRows(u"pages"_s).isEmpty());
    }

    void changedTextsComeInBatchesOfFifty()
    {
        Fixture f;
        QList<QUuid> ids;
        for (int i = 0; i < 120; ++i)
            ids.append(f.server.writePage(SignedInBackend::newPage(f.product.id, u"P%1"_s.arg(i), u"t%1"_s.arg(i))).id);
        f.run();
        // The filter picks the requests that ask for texts by id and leaves out the page list,
        // which goes to the same path.
        const auto texts = f.server.requests(u"GET"_s, u"/rest/v1/pages"_s, u"id=in.("_s);
        QCOMPARE(texts.size(), 3);
        QCOMPARE((QList<int>{idsIn(texts[0]), idsIn(texts[1]), idsIn(texts[2])}), (QList<int>{50, 50, 20}));
        QCOMPARE(f.store.pages().size(), 120);
        QCOMPARE(f.local(ids[77]).content, u"t77"_s);
        QVERIFY(f.remoteChanges.isEmpty()); // all new to this machine

        // Another device changes two pages: only those two texts travel, and
        // their editors are told.
        for (const int i : {3, 99}) {
            // The copy goes straight to the server and not into the store, so for this machine the
            // change comes from elsewhere.
            LocalPage other = f.local(ids[i]);
            other.content = u"de otro equipo"_s;
            f.server.writePage(other);
        }
        f.server.backend.clearRequestLog();
        f.run();
        const auto again = f.server.requests(u"GET"_s, u"/rest/v1/pages"_s, u"id=in.("_s);
        QCOMPARE(again.size(), 1);
        QCOMPARE(idsIn(again[0]), 2);
        QCOMPARE(f.local(ids[99]).content, u"de otro equipo"_s);
        // Compared as sets, because the order in which changed pages are reported is not part of
        // the rule.
        QCOMPARE(QSet<QUuid>(f.remoteChanges.cbegin(), f.remoteChanges.cend()), (QSet<QUuid>{ids[3], ids[99]}));
    }

    void aRowCapCannotCutThePageList()
    {
        Fixture f;
        QList<QUuid> ids;
        for (int i = 0; i < 20; ++i)
            ids.append(f.server.writePage(SignedInBackend::newPage(f.product.id, u"P%1"_s.arg(i))).id);
        f.run();
        QCOMPARE(f.store.pages().size(), 20);

        // With at most 7 rows to an answer, 20 pages arrive as 7, 7, 6 and then none, which makes
        // the four list requests counted below. A short answer cannot be read as the end, since
        // the server's cap may have shortened it; the list ends at an empty one.
        f.server.backend.setMaxRows(7);
        f.server.backend.clearRequestLog();
        f.run();
        QCOMPARE(f.store.pages().size(), 20); // none taken for gone
        QCOMPARE(f.server.requests(u"GET"_s, u"/rest/v1/pages"_s, u"order=id"_s).size(), 4);

        // A list that breaks off half way removes nothing.
        f.server.writePage(SignedInBackend::newPage(f.product.id, u"Nueva"_s));
        blockingWait(f.server.client->remove(u"pages"_s, {{u"id"_s, SyncEngine::inList({ids[0]})}}));
        QStringList listed;
        for (const QJsonValue &row : f.server.backend.allRows(u"pages"_s))
            listed.append(row.toObject().value(u"id"_s).toString());
        // The list is read in id order and each request asks for ids above the last one received.
        // After sorting, listed[6] is the seventh and last id of the first answer, so the failure
        // hits the second request.
        listed.sort();
        f.server.backend.faults().failNext(u"GET /rest/v1/pages?id=gt."_s + listed[6], 503); // the second list page
        QVERIFY_THROWS_EXCEPTION(SupabaseError, f.run());
        // Seven rows had been read when the list broke off. Taking them for the whole list would
        // have dropped most of the 20 local pages.
        QCOMPARE(f.store.pages().size(), 20);
    }

    // A page missing from the server's list is dropped locally only if the server once had it.
    // `gone` was synced and then deleted there, so it goes; `refused` is missing because its
    // upload failed, and removing it would destroy the only copy.
    void removalsKeepWhatTheServerNeverHad()
    {
        Fixture f;
        const ServerPage gone = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Borrada en otro equipo"_s));
        const ServerPage kept = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Sigue"_s));
        f.run();
        blockingWait(f.server.client->remove(u"pages"_s, {{u"id"_s, SyncEngine::inList({gone.id})}}));

        const LocalPage refused = SignedInBackend::newPage(f.product.id, u"Rechazada"_s, u"mía"_s);
        const LocalPage accepted = SignedInBackend::newPage(f.product.id, u"Aceptada"_s);
        f.store.put(refused);
        f.store.put(accepted);
        f.server.backend.failSyncPage(Uuid::lower(refused.id), 400);
        // The refusal is raised only after the rest of the pass is done, so the checks below can
        // expect both the removal and the other upload from this same run.
        try {
            f.run();
            QFAIL("the refused page was not reported");
        } catch (const SupabaseError &error) {
            QCOMPARE(error.status(), 400);
        }
        QVERIFY(!f.store.pages().contains(gone.id));
        QVERIFY(f.store.pages().contains(kept.id));
        QVERIFY(f.local(refused.id).dirty); // never on the server, kept
        QCOMPARE(f.local(refused.id).content, u"mía"_s);
        QVERIFY(!f.local(accepted.id).dirty); // the others still went out

        f.server.backend.clearSyncPageScript();
        // The refused page waits this long before it is sent again. Without the advance the next
        // pass would skip it, and it would stay dirty although the backend now accepts it.
        f.clock.advance(PushRefusals::firstWait);
        f.run();
        QVERIFY(!f.local(refused.id).dirty);
    }

    // A push the backend refuses for good is named, and the same request
    // is not sent again on every pass: only once its wait is over (twice as
    // long after each refusal) or the page changed. A server error or a
    // conflict is tried again on the next pass.
    void aRefusedPushWaitsUntilThePageChangesOrItsTimeComes_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("waits");
        QTest::newRow("number stored out of range") << u"number"_s << true;
        QTest::newRow("request refused") << u"400"_s << true;
        QTest::newRow("server error") << u"500"_s << false;
        QTest::newRow("conflict") << u"409"_s << false;
    }

    void aRefusedPushWaitsUntilThePageChangesOrItsTimeComes()
    {
        QFETCH(QString, refusal);
        QFETCH(bool, waits);
        Fixture f;
        const ServerPage row = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Envenenada"_s, u"uno"_s));
        f.run();
        if (refusal == u"number"_s) {
            // 2^31 is 2147483648, one more than a signed 32-bit int can hold. The value is written
            // by SQL, past the page calls.
            f.server.backend.writeStraight(u"UPDATE pages SET number = ? WHERE id = ?"_s,
                                           {qint64(1) << 31, Uuid::lower(row.id)});
        } else {
            f.server.backend.failSyncPage(Uuid::lower(row.id), refusal.toInt());
        }
        f.store.put(f.edited(f.local(row.id), u"dos"_s));
        // Pushes made so far are subtracted, so sends() counts from the first attempt with "dos".
        const qsizetype before = f.server.requests(u"POST"_s, u"/rest/v1/rpc/sync_page"_s).size();
        const auto sends
            = [&f, before] { return f.server.requests(u"POST"_s, u"/rest/v1/rpc/sync_page"_s).size() - before; };
        // Turns a failed pass into its message, so that two reports can be compared even when the
        // second pass sent nothing.
        const auto failedPass = [&f]() -> QString {
            try {
                f.run();
            } catch (const Error &error) {
                return error.message();
            }
            return u"(no failure)"_s;
        };

        const QString first = failedPass();
        QCOMPARE(sends(), 1);
        if (refusal == u"number"_s) {
            QVERIFY2(first.contains(u"«Envenenada»"_s) && first.contains(Uuid::lower(row.id)), qPrintable(first));
        }
        QCOMPARE(failedPass(), first); // reported again, sent again only when it may be mended
        // A waiting page is still reported with the same text, but from what was remembered, so
        // the count stays at 1. A server error or a conflict may pass by itself and is sent a
        // second time.
        QCOMPARE(sends(), waits ? 1 : 2);
        if (!waits)
            return;
        // With W as the first wait, the page is refused at 0 and sent again at W. That refusal
        // doubles the wait, so the page is next due at W + 2W = 3W: nothing goes out at 2W, and
        // the third request leaves at 3W.
        f.clock.advance(PushRefusals::firstWait);
        failedPass();
        QCOMPARE(sends(), 2);
        f.clock.advance(PushRefusals::firstWait);
        failedPass();
        QCOMPARE(sends(), 2); // refused again: twice the wait
        f.clock.advance(PushRefusals::firstWait);
        failedPass();
        QCOMPARE(sends(), 3);

        // The clock stands still here. The edit alone ends the wait, since the refusal was for the
        // earlier content.
        f.store.put(f.edited(f.local(row.id), u"tres"_s));
        failedPass();
        QCOMPARE(sends(), 4);
        QVERIFY(f.local(row.id).dirty);
        QCOMPARE(f.local(row.id).content, u"tres"_s);
    }

    // A row stored before the backend checked its values (or by hand) that
    // no record decodes: the pass names it, every other page still syncs,
    // and the local copy of that page stays.
    void anUnreadableRowLeavesEveryOtherPageSyncing_data()
    {
        // `assignment` is the SET part of an SQL statement and `value` is bound to its
        // placeholder, so each row spoils one column of a stored page.
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("status") << u"status = ?"_s << QVariant(u"bogus"_s);
        QTest::newRow("kind") << u"kind = ?"_s << QVariant(u"bogus"_s);
        QTest::newRow("position inf") << u"position = ?"_s << QVariant(qInf());
        QTest::newRow("number 2^31") << u"number = ?"_s << QVariant(qint64(1) << 31);
    }

    void anUnreadableRowLeavesEveryOtherPageSyncing()
    {
        QFETCH(QString, assignment);
        QFETCH(QVariant, value);
        Fixture f;
        // The page is synced while its row is still readable, which gives the store the local copy
        // that must survive.
        const ServerPage poisoned = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Envenenada"_s));
        f.run();
        QVERIFY(f.store.pages().contains(poisoned.id));
        f.server.backend.writeStraight(u"UPDATE pages SET "_s + assignment + u" WHERE id = ?"_s,
                                       {value, Uuid::lower(poisoned.id)});
        // One page has to come in and one has to go out during the pass that meets the bad row, so
        // both directions are shown to carry on.
        const ServerPage arriving = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Nueva"_s));
        const LocalPage leaving = SignedInBackend::newPage(f.product.id, u"Local"_s, u"de aquí"_s);
        f.store.put(leaving);

        try {
            f.run();
            QFAIL("the unreadable row was not reported");
        } catch (const UnreadableRow &error) {
            QCOMPARE(error.id, Uuid::lower(poisoned.id));
            QVERIFY2(error.message().contains(Uuid::lower(poisoned.id)) && error.message().contains(u"Envenenada"_s),
                     qPrintable(error.message()));
        }
        QVERIFY(f.store.pages().contains(arriving.id));
        QVERIFY(!f.local(leaving.id).dirty);
        // The row is still on the server, only unreadable. Counting it as missing from the list
        // would delete a good local page.
        QCOMPARE(f.local(poisoned.id).title, u"Envenenada"_s); // kept, as it was
    }

    // While a page is dirty, the pull may update only what the server decides: slug, number and
    // the public flag. Title, kind and content belong to the unsent edit and stay, even where the
    // server has newer ones.
    void dirtyPageTakesTheServersAddressAndNumberOnly()
    {
        Fixture f;
        const ServerPage row = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Borrador"_s, u"uno"_s));
        f.run();
        LocalPage other = f.local(row.id); // another device renames it and makes it a spec
        other.title = u"Nuevo nombre"_s;
        other.kind = PageKind::spec;
        // The status changes along with the kind, so that the page is written with one that
        // belongs to a spec.
        other.status = PageKind(PageKind::spec).initialStatus();
        const ServerPage renamed = f.server.writePage(other);
        blockingWait(f.server.client->update(u"pages"_s, row.id, QJsonObject{{"is_public", true}}));

        f.store.put(f.edited(f.local(row.id), u"mío"_s));
        f.server.backend.failSyncPage(Uuid::lower(row.id), 400); // so it stays dirty through the pass
        QVERIFY_THROWS_EXCEPTION(SupabaseError, f.run());
        const LocalPage after = f.local(row.id);
        QVERIFY(after.dirty);
        QCOMPARE(after.content, u"mío"_s);
        QCOMPARE(after.title, u"Borrador"_s);
        QCOMPARE(after.kind, PageKind(PageKind::doc));
        QCOMPARE(after.slug, u"nuevo-nombre"_s);
        QCOMPARE(after.number, renamed.number);
        QVERIFY(after.isPublic);
        // Nothing the user is editing was replaced, so the editor is not told.
        QVERIFY(f.remoteChanges.isEmpty());
    }

    void offlineAndRejectedSessionStopThePushAtOnce_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("connection dropped") << true;
        QTest::newRow("session rejected") << false;
    }
    void offlineAndRejectedSessionStopThePushAtOnce()
    {
        QFETCH(bool, offline);
        Fixture f;
        // Three dirty pages are needed to tell stopping at once from trying each page in turn.
        for (int i = 0; i < 3; ++i)
            f.store.put(SignedInBackend::newPage(f.product.id, u"P%1"_s.arg(i), {}, std::nullopt, i));
        if (offline) {
            // Always: the network layer resends once on a closed connection.
            f.server.backend.faults().dropAlways(u"POST /rest/v1/rpc/sync_page"_s);
        } else {
            // Both are needed: with a working refresh token the client could get a new access
            // token and the pass would go on.
            f.server.backend.expireAccessTokens();
            f.server.backend.revokeRefreshTokens();
        }
        std::exception_ptr failure;
        try {
            f.run();
        } catch (...) {
            failure = std::current_exception();
        }
        QVERIFY(failure);
        QCOMPARE(isOffline(failure), offline);
        QCOMPARE(f.store.pendingCount(), 3);
        // Only the first page is tried. A dropped connection costs two requests, the first and the
        // one resend, and a rejected session costs one. Trying all three pages would give 6 or 3.
        QCOMPARE(f.server.requests(u"POST"_s, u"/rest/v1/rpc/sync_page"_s).size(), offline ? 2 : 1);
        // No products are requested either: the pass ends with the push and does not go on to read
        // from the server.
        QVERIFY(f.server.requests(u"GET"_s, u"/rest/v1/products"_s).isEmpty());
    }

    void undecodableAnswerAppliesNothing()
    {
        Fixture f;
        f.run();
        const QList<Product> before = f.store.products();
        f.server.addProduct(u"Beta"_s);
        // The answer is a successful one with valid JSON, but "nada" is no UUID, so it fails at
        // decoding and not as a server error.
        f.server.backend.faults().failNext(u"GET /rest/v1/products"_s, 200, QByteArray(R"([{"id":"nada"}])"),
                                           "application/json");
        QVERIFY_THROWS_EXCEPTION(UnreadableRow, f.run());
        // Neither side of the answer is applied: "Beta" is not added, and "Alfa", which the answer
        // does not list, is not removed. The scripted answer is then used up, so the next pass
        // reads both.
        QCOMPARE(f.store.products(), before); // nothing local goes for a row it cannot read
        f.run();
        QCOMPARE(f.store.products().size(), 2);
    }
};

TAVORN_TEST_MAIN(SyncEngineTest)
#include "tst_syncengine.moc"
