/*
 * Checks the values AppState starts with, how its parts read and write the settings, when its
 * signals fire and how the phase, the flushers and the delayed sync behave. StateFixture supplies
 * a state with no client, a clock moved by hand, settings and a keychain, so no test waits for
 * real time. Tests that need data open a store first, because phase, selection and page lists are
 * worked out from it. A second AppState over the same settings stands for the next launch.
 */
#include "TavornTest.h"

#include "BlockingWait.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "github/GitHubFeature.h"
#include "home/VisitsState.h"
#include "services/connections/ConnectionsState.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using Screen = AppState::Screen;

class AppStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchValues()
    {
        StateFixture f;
        const AppState &s = f.state;
        QCOMPARE(s.phase(), AppState::Phase::loading);
        QCOMPARE(s.screen(), Screen::home());
        QVERIFY(s.sheets().showingDetails());
        QCOMPARE(s.lastKind(), PageKind::spec);
        QVERIFY(s.visits().notificationsEnabled());
        QVERIFY(!s.ai().claudeUsage());
        QCOMPARE(s.syncStatus(), AppState::SyncStatus::idle());
        QCOMPARE(s.ai().claudeWatching(), 0);
        QVERIFY(s.email().isEmpty());
        QVERIFY(!s.store());
        QVERIFY(!s.selectedProductID() && !s.selectedPageID() && !s.sheets().errorMessage()
                && !s.sheets().connecting());
        QVERIFY(s.remoteChanges().isEmpty());
        QVERIFY(!s.connections().gitHubLogin());
    }

    void mirroredSettings()
    {
        StateFixture f;
        f.defaults.setValue(u"notificationsEnabled"_s, false);
        // The settings are written before the AppState is built, since it reads them then. A usage
        // whose checkedAt is text does not decode and counts as none, so a damaged value does not
        // stop the launch.
        f.defaults.setValue(u"claudeUsage"_s, u"{\"checkedAt\": \"not a number\"}"_s);
        {
            AppState state(nullptr, f.clock, f.defaults, f.keychain);
            QVERIFY(!state.visits().notificationsEnabled());
            QVERIFY(!state.ai().claudeUsage()); // does not decode
            state.visits().setNotificationsEnabled(true);
            QCOMPARE(f.defaults.boolean(u"notificationsEnabled"_s), true);

            const ClaudeUsage usage{ClaudeUsage::Window{0.25, f.clock.now().addSecs(3600)}, std::nullopt,
                                    f.clock.now()};
            state.ai().setClaudeUsage(usage);
            QCOMPARE(ClaudeUsage::saved(f.defaults), usage);
        }
        // A value of the wrong type falls back to the default, which is true, instead of being
        // read as false. The usage saved in the block above is still there for this second state.
        f.defaults.setValue(u"notificationsEnabled"_s, u"false"_s); // not a boolean
        AppState again(nullptr, f.clock, f.defaults, f.keychain);
        QVERIFY(again.visits().notificationsEnabled());
        QVERIFY(again.ai().claudeUsage());
        again.ai().setClaudeUsage(std::nullopt);
        QVERIFY(!ClaudeUsage::saved(f.defaults));
    }

    void settersSignalOnlyOnChange()
    {
        StateFixture f;
        QSignalSpy screen(&f.state, &AppState::screenChanged);
        QSignalSpy checking(&f.state.github(), &GitHubFeature::gitHubCheckingChanged);
        f.state.setScreen(Screen::area(u"Web"_s));
        f.state.setScreen(Screen::area(u"Web"_s));
        f.state.github().setGitHubChecking(true);
        f.state.connections().setGitHubToken(u"ghp_x"_s); // not observed
        QCOMPARE(screen.count(), 1);
        QCOMPARE(checking.count(), 1);
        QCOMPARE(f.state.connections().gitHubToken(), u"ghp_x"_s);

        // Views of derived lists follow the store through AppState, also
        // when the store itself is replaced.
        QSignalSpy pages(&f.state, &AppState::storePagesChanged);
        QSignalSpy list(&f.state, &AppState::storePageListChanged);
        const Product product = f.openWithProduct();
        const LocalPage guide = f.addPage(product.id, PageKind::doc, u"Guía"_s);
        // Opening the store and adding the page give two signals. Saving text raises the pages
        // count to 3 but leaves the list at 2, since the list does not depend on a page's text.
        // Dropping the store changes both, giving 4 and 3.
        QCOMPARE(pages.count(), 2);
        f.state.saveLocal(guide.id, std::nullopt, u"Texto"_s);
        QCOMPARE(pages.count(), 3);
        QCOMPARE(list.count(), 2);
        f.state.setStore(nullptr);
        QCOMPARE(pages.count(), 4);
        QCOMPARE(list.count(), 3);
        QVERIFY(f.state.pages().isEmpty());
    }

    void screensCompareByCaseAndPayload_data()
    {
        QTest::addColumn<Screen>("a");
        QTest::addColumn<Screen>("b");
        QTest::addColumn<bool>("equal");
        const QUuid id = QUuid::createUuid();
        QTest::newRow("same area") << Screen::area(u"X"_s) << Screen::area(u"X"_s) << true;
        QTest::newRow("other area") << Screen::area(u"X"_s) << Screen::area(u"Y"_s) << false;
        QTest::newRow("area and no area") << Screen::area(u"X"_s) << Screen::noArea() << false;
        // Both sides carry something that reads "spec", so comparing the payload without the case
        // would make them equal.
        QTest::newRow("area and kind") << Screen::area(u"spec"_s) << Screen::kind(PageKind::spec) << false;
        QTest::newRow("same design") << Screen::design(u"k1"_s) << Screen::design(u"k1"_s) << true;
        QTest::newRow("other design") << Screen::design(u"k1"_s) << Screen::design(u"k2"_s) << false;
        QTest::newRow("spec and doc") << Screen::kind(PageKind::spec) << Screen::kind(PageKind::doc) << false;
        QTest::newRow("same service") << Screen::service(Service::vercel) << Screen::service(Service::vercel) << true;
        QTest::newRow("question and workshop") << Screen::researchQuestion(id) << Screen::workshop(id) << false;
        QTest::newRow("home") << Screen() << Screen::home() << true;
    }
    void screensCompareByCaseAndPayload()
    {
        QFETCH(Screen, a);
        QFETCH(Screen, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Equal screens must share a hash or a QSet would keep both. Different screens may
        // collide, so their hashes are not compared.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(QSet<Screen>({a, b}).size(), equal ? 1 : 2);
    }

    void phaseFollowsTheStore()
    {
        StateFixture f;
        f.state.updatePhase(); // no store: nothing changes
        QCOMPARE(f.state.phase(), AppState::Phase::loading);

        LocalStore &store = f.openStore();
        // An empty store does not yet mean that the person has no product. The phase stays at
        // loading until the download is marked as done, and then an empty list gives needsProduct.
        f.state.updatePhase();
        QCOMPARE(f.state.phase(), AppState::Phase::loading);
        f.state.setHasDownloaded(true);
        f.state.updatePhase();
        QCOMPARE(f.state.phase(), AppState::Phase::needsProduct);

        const Product a = StateFixture::makeProduct(u"A"_s);
        const Product b = StateFixture::makeProduct(u"B"_s);
        store.setProducts({a, b});
        const LocalPage pageOfA = f.addPage(a.id, PageKind::doc, u"Guía"_s);
        // An id that is not in the store gives way to the first product, A. The open page belongs
        // to A and so survives; after the switch to B below, the same page is let go.
        f.state.setSelectedProductID(QUuid::createUuid()); // gone
        f.state.setSelectedPageID(pageOfA.id);
        f.state.updatePhase();
        QCOMPARE(f.state.phase(), AppState::Phase::ready);
        QCOMPARE(f.state.selectedProductID(), a.id);
        QCOMPARE(f.state.selectedPageID(), pageOfA.id);

        f.state.setSelectedProductID(b.id); // the open page is not one of B's
        f.state.updatePhase();
        QCOMPARE(f.state.selectedProductID(), b.id);
        QVERIFY(!f.state.selectedPageID());
    }

    void flushAllRunsTheFlushersRegisteredWhenItStarts()
    {
        StateFixture f;
        QStringList ran;
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
        f.state.registerFlusher(a, [&ran]() -> QCoro::Task<void> {
            ran.append(u"a1"_s);
            co_return;
        });
        f.state.registerFlusher(a, [&ran]() -> QCoro::Task<void> { // replaces the first
            ran.append(u"a2"_s);
            co_return;
        });
        // This flusher removes its own entry while flushAll is still going through them. The walk
        // therefore needs its own copy of the entries, or the removal would invalidate it. The
        // names are sorted below because the order of running is not part of the contract.
        f.state.registerFlusher(b, [&ran, &f, b]() -> QCoro::Task<void> {
            ran.append(u"b"_s);
            f.state.unregisterFlusher(b); // an editor closing meanwhile
            co_return;
        });
        f.state.unregisterFlusher(QUuid::createUuid()); // no entry: nothing happens
        blockingWait(f.state.flushAll());
        ran.sort();
        QCOMPARE(ran, (QStringList{u"a2"_s, u"b"_s}));
        QVERIFY(!f.state.hasFlusher(b));
    }

    void scheduledSyncIsDebounced()
    {
        StateFixture f;
        f.state.scheduleSync();
        f.clock.advance(std::chrono::milliseconds(1500));
        f.state.scheduleSync(); // restarts the wait
        // 3000 ms have passed since the first call but 1500 since the second, and nothing has run,
        // so the second call did restart the wait. At 2100 ms after the second call there is one
        // request for the two calls.
        f.clock.advance(std::chrono::milliseconds(1500));
        QCOMPARE(f.state.syncRequestCount(), 0);
        f.clock.advance(std::chrono::milliseconds(600));
        QCOMPARE(f.state.syncRequestCount(), 1);
    }
};

TAVORN_TEST_MAIN(AppStateTest)
#include "tst_appstate.moc"
