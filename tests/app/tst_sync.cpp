#include "TavornTest.h"

#include "SessionFixture.h"
#include "agents/MCPAccess.h"
#include "ai/AIState.h"
#include "app/LoginState.h"
#include "app/SheetRequests.h"
#include "pages/PageVersions.h"
#include "services/connections/ConnectionsState.h"

#include <QDir>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

const QString syncPage = u"POST /rest/v1/rpc/sync_page"_s;
const QString products = u"GET /rest/v1/products"_s;

// A page written by another device, downloaded by a first sync.
LocalPage serverPage(SessionFixture &f, const QString &title, const QString &content = {})
{
    return LocalPage::fromServer(f.server.writePage(SignedInBackend::newPage(f.product.id, title, content)),
                                 QDateTime::currentDateTimeUtc());
}

bool waitHeld(SessionFixture &f)
{
    if (f.server.backend.heldCount() > 0)
        return true;
    QSignalSpy held(&f.server.backend, &devbackend::DevBackend::requestHeld);
    return held.wait(5000);
}

} // namespace

class SyncTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void callsDuringAPassCauseExactlyOneMore()
    {
        SessionFixture f;
        f.start();
        const qsizetype before = f.passes();

        f.server.backend.hold(products);
        SharedTask<void> first = SharedTask<void>::start(f.state->sync());
        QVERIFY(waitHeld(f));
        QList<SharedTask<void>> joined;
        for (int i = 0; i < 3; ++i)
            joined.append(SharedTask<void>::start(f.state->sync()));
        QVERIFY(f.state->syncAgain());

        f.server.backend.release();
        f.server.backend.hold(products); // catches the further pass
        QVERIFY(waitHeld(f));
        // The joiners wait for the further pass, which carries their changes.
        QVERIFY(first.isRunning());
        QVERIFY(std::none_of(joined.cbegin(), joined.cend(), [](const SharedTask<void> &t) { return t.isFinished(); }));
        f.server.backend.release();
        for (const SharedTask<void> &joiner : std::as_const(joined))
            blockingWait(joiner.join());
        blockingWait(first.join());
        QCOMPARE(f.passes() - before, 2);
        QVERIFY(!f.state->syncTask() && !f.state->syncAgain());
    }

    void aPageMadeDuringAPassIsNumberedWhenTheNextSyncReturns()
    {
        SessionFixture f;
        f.start();
        f.server.backend.hold(products); // the pass has sent what it read
        SharedTask<void> running = SharedTask<void>::start(f.state->sync());
        QVERIFY(waitHeld(f));
        LocalPage spec = LocalPage::newIn(f.product.id, std::nullopt, PageKind::spec, 1, PageStatus::concept_,
                                          std::nullopt, f.clock.now());
        spec.title = u"Pon el botón"_s;
        f.store().put(spec);

        SharedTask<void> mine = SharedTask<void>::start(f.state->sync());
        f.server.backend.release();
        blockingWait(mine.join());
        QVERIFY(f.server.serverRow(spec.id));
        QCOMPARE(f.page(spec.id).number, std::optional<int>(1));
        QVERIFY(!f.page(spec.id).dirty);
        blockingWait(running.join());
    }

    void editWhileUploadIsHeldIsSentByTheNextPass()
    {
        SessionFixture f;
        f.start();
        const LocalPage page = serverPage(f, u"Plan"_s, u"uno"_s);
        f.sync();
        f.state->saveLocal(page.id, std::nullopt, u"dos"_s);

        f.server.backend.hold(syncPage);
        SharedTask<void> pass = SharedTask<void>::start(f.state->sync());
        QVERIFY(waitHeld(f));
        f.state->saveLocal(page.id, std::nullopt, u"tres"_s); // restarts the debounce
        f.server.backend.release();
        blockingWait(pass.join());
        QVERIFY(f.page(page.id).dirty);
        QCOMPARE(f.server.serverRow(page.id)->value(u"content"_s).toString(), u"dos"_s);

        f.clock.advance(2s); // the debounce fires the next pass
        QTRY_VERIFY(!f.state->syncTask());
        QVERIFY(!f.page(page.id).dirty);
        QCOMPARE(f.server.serverRow(page.id)->value(u"content"_s).toString(), u"tres"_s);
        QCOMPARE(f.state->syncStatus(), SyncStatus::idle());
    }

    void passEndsInAStatus_data()
    {
        QTest::addColumn<int>("fault"); // 0 none, 1 dropped connections, 2 refusal of the download
        QTest::addColumn<SyncStatus>("status");
        QTest::newRow("done") << 0 << SyncStatus::idle();
        QTest::newRow("offline") << 1 << SyncStatus::offline();
        QTest::newRow("refused") << 2 << SyncStatus::failed(u"sin plantillas"_s);
    }
    void passEndsInAStatus()
    {
        QFETCH(int, fault);
        QFETCH(SyncStatus, status);
        SessionFixture f;
        f.state->setStore(std::make_unique<LocalStore>(f.server.userID)); // open, never downloaded
        if (fault == 1)
            f.goOffline();
        if (fault == 2)
            f.server.backend.faults().failNext(u"GET /rest/v1/page_templates"_s, 500,
                                               QJsonObject{{"message", "sin plantillas"}});
        QSignalSpy statuses(f.state.get(), &AppState::syncStatusChanged);
        f.sync();
        QCOMPARE(f.state->syncStatus(), status);
        QVERIFY(statuses.size() >= 1); // passed through syncing
        QCOMPARE(f.state->hasDownloaded(), fault == 0);
        // The phase follows every outcome: products arrived before a late
        // refusal, none offline.
        QCOMPARE(f.state->phase(), fault == 1 ? AppState::Phase::loading : AppState::Phase::ready);
    }

    void networkComingBackStartsOnePass()
    {
        SessionFixture f;
        f.start();
        QVERIFY(f.monitor && f.monitor->isRunning());
        const qsizetype before = f.passes();
        f.monitor->report(true); // the first report after start
        QCOMPARE(f.passes(), before);
        f.monitor->report(false);
        f.monitor->report(true);
        QTRY_COMPARE(f.passes(), before + 1);

        f.state->startSyncTriggers(); // once per session
        QCOMPARE(f.clock.activeTimerCount(), 1);
        f.state->activation().notifyBecameActive();
        QTRY_COMPARE(f.passes(), before + 2);
        f.clock.advance(60s);
        QTRY_COMPARE(f.passes(), before + 3);
    }

    void stoppingTheTriggersCancelsTheDebounce()
    {
        SessionFixture f;
        f.start();
        const qsizetype before = f.passes();
        f.state->scheduleSync();
        f.state->stopSyncTriggers();
        QVERIFY(!f.state->monitoring());
        f.clock.advance(120s);
        // A debounce left running would have started a pass at once.
        QCOMPARE(f.clock.activeTimerCount(), 0);
        QVERIFY(!f.state->syncTask());
        QCOMPARE(f.passes(), before);
    }

    void quittingWaitsAtMostThreeSecondsForOneSync()
    {
        SessionFixture f;
        f.start();
        f.server.backend.clearRequestLog();
        blockingWait(f.state->syncBeforeQuit()); // nothing pending: at once, nothing sent
        QVERIFY(f.server.backend.requestLog().entries().isEmpty());

        const LocalPage page = serverPage(f, u"Notas"_s);
        f.sync();
        f.state->saveLocal(page.id, std::nullopt, u"sin subir"_s);
        f.server.backend.hold(syncPage); // a pass that will not end in time
        const QDateTime began = f.clock.now();
        SharedTask<void> quitting = SharedTask<void>::start(f.state->syncBeforeQuit());
        int steps = 0;
        while (quitting.isRunning() && steps < 100) {
            QVERIFY(waitHeld(f));
            f.clock.advance(100ms);
            QCoreApplication::processEvents();
            ++steps;
        }
        QVERIFY(quitting.isFinished());
        QCOMPARE(steps, 30);
        QCOMPARE(began.msecsTo(f.clock.now()), 3000);
        QVERIFY(f.page(page.id).dirty); // kept on disk for the next start
        f.server.backend.release();
    }

    void signOutAsksWhileChangesCannotBeSent()
    {
        SessionFixture f;
        f.start();
        QList<LocalPage> pages;
        for (int i = 0; i < 3; ++i)
            pages.append(serverPage(f, u"P%1"_s.arg(i)));
        f.sync();
        f.keychain.save("sk-ant-1234", AIState::anthropicAccount(f.server.userID));
        f.keychain.save(R"({"token":"gh"})", u"github"_s);
        f.state->ai().loadAnthropicKey();
        f.state->connections().setGitHubLogin(u"ana"_s);
        for (const LocalPage &page : std::as_const(pages))
            f.state->saveLocal(page.id, std::nullopt, u"cambio"_s);
        const QString folder = f.store().folder();

        f.goOffline();
        blockingWait(f.state->signOut(false));
        QVERIFY(f.state->sheets().confirmSignOut());
        QCOMPARE(f.state->pendingCount(), 3);
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
        QVERIFY(f.state->monitoring());

        blockingWait(f.state->signOut(true)); // "Salir y perderlos"
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QVERIFY(!f.state->store() && !f.state->monitoring());
        QVERIFY(!QDir(folder).exists());
        QVERIFY(!f.state->client()->session());
        QVERIFY(!f.state->selectedProductID());
        QVERIFY(!f.state->connections().gitHubLogin() && !f.keychain.contains(u"github"_s));
        // The key leaves with its user; its item waits for their next sign-in.
        QCOMPARE(f.state->ai().anthropicKey(), std::nullopt);
        QVERIFY(f.keychain.contains(AIState::anthropicAccount(f.server.userID)));
    }

    void signOutWithNothingPendingSendsNothing()
    {
        SessionFixture f;
        f.start();
        const QString folder = f.store().folder();
        f.server.backend.clearRequestLog();
        blockingWait(f.state->signOut(false));
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QVERIFY(!QDir(folder).exists());
        QVERIFY(f.server.requests(u"GET"_s, u"/rest/v1/products"_s).isEmpty());
        QVERIFY(!f.state->sheets().confirmSignOut());
    }

    void rejectedSessionKeepsUnsentEditsForTheNextSignIn()
    {
        SessionFixture f;
        f.start();
        const LocalPage page = serverPage(f, u"Diario"_s, u"antes"_s);
        f.sync();
        f.state->saveLocal(page.id, std::nullopt, u"escrito sin red"_s);
        const QString folder = f.store().folder();

        f.server.backend.expireAccessTokens();
        f.server.backend.revokeRefreshTokens();
        f.sync();
        QCOMPARE(f.state->sheets().errorMessage(),
                 std::optional<QString>(u"Tu sesión ha caducado. Vuelve a entrar."_s));
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QVERIFY(!f.state->store() && !f.state->sheets().confirmSignOut());
        QVERIFY(QDir(folder).exists());

        blockingWait(f.state->login().signIn(f.server.email, f.server.password));
        QVERIFY(!f.state->sheets().errorMessage());
        QCOMPARE(f.server.serverRow(page.id)->value(u"content"_s).toString(), u"escrito sin red"_s);
        QVERIFY(!f.page(page.id).dirty);
    }

    void sessionRefusedOutsideASyncEndsTheSessionToo_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("versions") << u"versions"_s;
        QTest::newRow("access tokens") << u"tokens"_s;
        QTest::newRow("product") << u"product"_s;
    }
    void sessionRefusedOutsideASyncEndsTheSessionToo()
    {
        QFETCH(QString, call);
        SessionFixture f;
        f.start();
        const LocalPage page = serverPage(f, u"Diario"_s, u"antes"_s);
        f.sync();
        f.state->saveLocal(page.id, std::nullopt, u"escrito antes de caducar"_s);
        const QString folder = f.store().folder();

        f.server.backend.expireAccessTokens();
        f.server.backend.revokeRefreshTokens();
        try {
            if (call == u"versions")
                blockingWait(f.state->pageVersions().loadVersions(page.id));
            else if (call == u"tokens")
                blockingWait(f.state->mcp().accessTokens());
            else
                blockingWait(f.state->updateProduct(f.product.id, u"Beta"_s, u"🐳"_s));
        } catch (const std::exception &) {
            // The refusal itself; what matters is what follows.
        }
        QTRY_COMPARE(f.state->phase(), AppState::Phase::signedOut);
        QCOMPARE(f.state->sheets().errorMessage(),
                 std::optional<QString>(u"Tu sesión ha caducado. Vuelve a entrar."_s));
        QVERIFY(!f.state->store() && !f.state->sheets().confirmSignOut() && !f.state->monitoring());
        QVERIFY(QDir(folder).exists());

        // The same user's next sign-in sends what was kept.
        blockingWait(f.state->login().signIn(f.server.email, f.server.password));
        QCOMPARE(f.server.serverRow(page.id)->value(u"content"_s).toString(), u"escrito antes de caducar"_s);
    }

    void losingChangesAfterTheSessionWentErasesThem()
    {
        SessionFixture f;
        f.start();
        const LocalPage page = serverPage(f, u"Diario"_s, u"antes"_s);
        f.sync();
        f.state->saveLocal(page.id, std::nullopt, u"para tirar"_s);
        const QString folder = f.store().folder();
        f.goOffline();
        blockingWait(f.state->signOut(false));
        QVERIFY(f.state->sheets().confirmSignOut());

        // The session is gone by the time "Salir y perderlos" is chosen.
        blockingWait(f.state->client()->signOut());
        blockingWait(f.state->signOut(true));
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QVERIFY(!QDir(folder).exists());

        f.goOnline();
        blockingWait(f.state->login().signIn(f.server.email, f.server.password));
        QCOMPARE(f.server.serverRow(page.id)->value(u"content"_s).toString(), u"antes"_s);
        QVERIFY(!f.store().pendingCount());
    }

    void flushAllSkipsAnEditorClosedMeanwhile()
    {
        SessionFixture f;
        QStringList ran;
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
        // Whichever runs first closes the other editor.
        f.state->registerFlusher(a, [&ran, &f, b]() -> QCoro::Task<void> {
            ran.append(u"a"_s);
            f.state->unregisterFlusher(b);
            co_return;
        });
        f.state->registerFlusher(b, [&ran, &f, a]() -> QCoro::Task<void> {
            ran.append(u"b"_s);
            f.state->unregisterFlusher(a);
            co_return;
        });
        blockingWait(f.state->flushAll());
        QCOMPARE(ran.size(), 1);
    }
};

TAVORN_TEST_MAIN(SyncTest)
#include "tst_sync.moc"
