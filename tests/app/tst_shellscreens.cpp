#include "StateFixture.h"
#include "TavornTest.h"

#include "BlockingWait.h"
#include "app/AppMenus.h"
#include "app/AppWindow.h"
#include "app/RootContent.h"
#include "app/RootView.h"
#include "app/SheetRequests.h"
#include "app/StateRestoration.h"
#include "app/TestBuildBadge.h"
#include "app/Updates.h"
#include "start/WelcomeState.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/TextSize.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/MainWindowAlerts.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

using namespace Qt::StringLiterals;

using namespace tavorn;
using tavorn::test::blockingWait;
using Phase = AppState::Phase;
using Screen = RootContent::Screen;

Q_DECLARE_METATYPE(tavorn::SyncStatus)

namespace {

QAbstractButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class ShellScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rootShowsTheScreenOfThePhase_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("loading, syncing")
            << Phase::loading << SyncStatus::syncing() << int(Screen::progress) << QString();
        QTest::newRow("loading, idle") << Phase::loading << SyncStatus::idle() << int(Screen::progress) << QString();
        QTest::newRow("loading, offline")
            << Phase::loading << SyncStatus::offline() << int(Screen::firstDownloadFailed) << u"Sin conexión"_s;
        QTest::newRow("loading, failed") << Phase::loading << SyncStatus::failed(u"Error del servidor (500)."_s)
                                         << int(Screen::firstDownloadFailed) << u"No se pudieron bajar tus páginas"_s;
        QTest::newRow("signed out, offline")
            << Phase::signedOut << SyncStatus::offline() << int(Screen::login) << QString();
        QTest::newRow("needs product") << Phase::needsProduct << SyncStatus::failed(u"x"_s) << int(Screen::firstProduct)
                                       << QString();
        QTest::newRow("ready") << Phase::ready << SyncStatus::offline() << int(Screen::main) << QString();
    }

    void rootShowsTheScreenOfThePhase()
    {
        QFETCH(Phase, phase);
        QFETCH(SyncStatus, status);
        QFETCH(int, screen);
        QFETCH(QString, title);
        const RootContent content = RootContent::of(phase, status);
        QCOMPARE(int(content.screen), screen);
        QCOMPARE(content.title, title);
        if (status.type() == SyncStatus::Case::failed && content.screen == Screen::firstDownloadFailed)
            QCOMPARE(content.message, status.message());
        if (status.type() == SyncStatus::Case::offline && content.screen == Screen::firstDownloadFailed)
            QCOMPARE(content.message,
                     u"La primera vez en este ordenador, Tavorn necesita conexión para bajar tus páginas."_s);
    }

    void welcomeNeverCoversSignInOrTheFirstDownload()
    {
        test::StateFixture fixture;
        AppState &state = fixture.state;
        state.welcome().setShowingWelcome(true);
        const QStringList plain{u"tavorn"_s};
        for (const Phase phase : {Phase::signedOut, Phase::loading}) {
            state.setPhase(phase);
            QVERIFY(!RootContent::showsWelcome(state, false, plain));
        }
        state.setPhase(Phase::needsProduct);
        QVERIFY(RootContent::showsWelcome(state, false, plain));

        // The preview: a test build only, until closed once.
        state.welcome().setShowingWelcome(false);
        state.setPhase(Phase::signedOut);
        const QStringList preview{u"tavorn"_s, u"--bienvenida"_s, u"2"_s};
        QVERIFY(!RootContent::showsWelcome(state, false, preview));
        QVERIFY(RootContent::showsWelcome(state, true, preview));
        state.welcome().setWelcomePreviewClosed(true);
        QVERIFY(!RootContent::showsWelcome(state, true, preview));
    }

    void firstDownloadShowsProgressThenItsFailureWithRetry()
    {
        test::StateFixture fixture;
        ThemeApplier theme;
        AppState &state = fixture.state;
        state.setEmail(u"ana.maria.de.los.angeles.fernandez@ejemplo-muy-largo.example.com"_s);
        RootView root(state);
        root.resize(1000, 720);
        root.show();
        QCOMPARE(root.content().screen, Screen::progress);
        QVERIFY(root.grab().save(test::outputDir() + u"/first-download.png"_s));

        state.setSyncStatus(SyncStatus::offline());
        QCOMPARE(root.content().screen, Screen::firstDownloadFailed);
        QTRY_VERIFY(root.screen()->isVisible());
        QCOMPARE(root.screen()->findChild<QLabel *>(u"title"_s)->text(), u"Sin conexión"_s);
        QAbstractButton *retry = root.screen()->findChild<QAbstractButton *>(u"retry"_s);
        QCOMPARE(retry->text(), u"Reintentar"_s);
        QVERIFY(root.screen()->findChild<QAbstractButton *>(u"signOut"_s));
        QVERIFY(root.grab().save(test::outputDir() + u"/first-download-offline.png"_s));
        const int before = state.syncRequestCount();
        retry->click();
        QTRY_VERIFY(state.syncRequestCount() > before);

        state.setSyncStatus(SyncStatus::failed(u"Error del servidor (500)."_s));
        QCOMPARE(root.screen()->findChild<QLabel *>(u"description"_s)->text(), u"Error del servidor (500)."_s);
    }

    // "Cerrar sesión" with changes that cannot be sent asks on every screen
    // that offers it; "Cancelar" only closes, "Salir y perderlos" signs out.
    void signOutConfirmationOnEveryScreen_data()
    {
        QTest::addColumn<bool>("withProduct");
        QTest::newRow("first download offline") << false;
        QTest::newRow("main window") << true;
    }
    void signOutConfirmationOnEveryScreen()
    {
        QFETCH(bool, withProduct);
        test::StateFixture f;
        ThemeApplier theme;
        LocalStore &store = withProduct ? (f.openWithProduct(), *f.state.store()) : f.openStore();
        for (int i = 0; i < 3; ++i)
            store.markDeleted(QUuid::createUuid());
        f.state.setSyncStatus(SyncStatus::offline());
        f.state.updatePhase();
        RootView root(f.state);
        root.resize(1000, 720);
        root.show();
        QCOMPARE(root.content().screen, withProduct ? Screen::main : Screen::firstDownloadFailed);

        blockingWait(f.state.signOut(false));
        QVERIFY(f.state.sheets().confirmSignOut());
        auto *box = qobject_cast<QMessageBox *>(root.signOutConfirmation()->dialog());
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), u"Hay 3 cambios sin subir"_s);
        QCOMPARE(box->informativeText(),
                 u"No se han podido subir a Supabase. Al salir se borra la copia de este ordenador."_s);
        QVERIFY(root.window()->grab().save(test::outputDir() + u"/sign-out-confirmation.png"_s));
        button(box, u"Cancelar"_s)->click();
        QVERIFY(!f.state.sheets().confirmSignOut());
        QCOMPARE(f.state.pendingCount(), 3);

        f.state.sheets().setConfirmSignOut(true);
        box = qobject_cast<QMessageBox *>(root.signOutConfirmation()->dialog());
        button(box, u"Salir y perderlos"_s)->click();
        QVERIFY(!f.state.sheets().confirmSignOut());
        QTRY_COMPARE(f.state.phase(), AppState::Phase::signedOut);
        QVERIFY(!f.state.store());
    }

    void pendingChangesAgreeInNumber()
    {
        QCOMPARE(signOutConfirmationText(1).title, u"Hay 1 cambio sin subir"_s);
        QCOMPARE(signOutConfirmationText(2).title, u"Hay 2 cambios sin subir"_s);
    }

    void windowShowsWhatBuildItIs()
    {
        test::StateFixture fixture;
        Updates updates({QUrl(), u"0.1.0"_s, true, {}}, fixture.defaults);
        AppWindow test(fixture.state, updates, true);
        test.show();
        QCOMPARE(test.windowTitle(), u"Tavorn (pruebas)"_s);
        QCOMPARE(test.minimumSize(), QSize(820, 520));
        const auto *badge = test.findChild<TestBuildBadge *>();
        QVERIFY(badge && badge->isVisible());
        // At the window's bottom-right corner, below the content: it covers
        // none of it.
        const QRect onWindow(badge->mapTo(&test, QPoint(0, 0)), badge->size());
        QVERIFY(qAbs(onWindow.right() - test.rect().right()) <= 4);
        QVERIFY(qAbs(onWindow.bottom() - test.rect().bottom()) <= 4);
        QVERIFY(!onWindow.intersects(test.centralWidget()->geometry()));
        QVERIFY(test.grab().save(test::outputDir() + u"/test-build-window.png"_s));

        AppWindow release(fixture.state, updates, false);
        QCOMPARE(release.windowTitle(), u"Tavorn"_s);
        QVERIFY(!release.findChild<TestBuildBadge *>());
    }

    // The window's place and the open page come back at the next run.
    void windowAndOpenPageAreKeptBetweenRuns()
    {
        test::StateFixture f;
        const Product product = f.openWithProduct();
        const LocalPage page = f.addPage(product.id, PageKind::decision, u"Precio"_s);
        f.state.updatePhase();
        Updates updates({QUrl(), u"0.1.0"_s, false, {}}, f.defaults);
        const QRect placed(60, 50, 1040, 690);
        {
            AppWindow first(f.state, updates, false);
            StateRestoration restoration(first, f.state);
            first.setGeometry(placed);
            first.show();
            blockingWait(f.state.open(page.id));
            first.close();
        }
        // The next run: nothing selected until restored.
        f.state.setSelectedPageID(std::nullopt);
        f.state.setSelectedProductID(std::nullopt);
        AppWindow second(f.state, updates, false);
        StateRestoration restoration(second, f.state);
        QCOMPARE(second.geometry().size(), placed.size());
        restoration.restoreSelection();
        f.state.updatePhase();
        QCOMPARE(f.state.selectedProductID(), std::optional<QUuid>(product.id));
        QCOMPARE(f.state.selectedPageID(), std::optional<QUuid>(page.id));

        // A page no longer in the store is not restored.
        f.state.deletePage(page.id);
        f.state.setSelectedPageID(page.id);
        restoration.restoreSelection();
        f.state.updatePhase();
        QVERIFY(!f.state.selectedPageID());
    }

    void changingTheTextSizeBuildsTheContentAgain()
    {
        test::StateFixture fixture;
        Updates updates({QUrl(), u"0.1.0"_s, true, {}}, fixture.defaults);
        fixture.state.setPhase(Phase::signedOut);
        AppWindow window(fixture.state, updates, true);
        window.show();
        const QPointer<RootView> before = window.rootView();
        UserDefaults::standard().setValue(TextSize::key(), u"extraLarge"_s);
        QVERIFY(window.rootView() != before.data());
        QTRY_VERIFY(!before);
        UserDefaults::standard().remove(TextSize::key());
    }

    void menuCommandsFollowThePhase()
    {
        test::StateFixture fixture;
        AppState &state = fixture.state;
        Updates updates({QUrl(), u"0.1.0"_s, true, {}}, fixture.defaults);
        QMenuBar bar;
        AppMenus menus(state, updates, true, bar);
        state.setPhase(Phase::signedOut);
        QCOMPARE(menus.newPage()->text(), u"Nueva página: Spec"_s);
        QCOMPARE(menus.newPage()->shortcut(), QKeySequence(u"Ctrl+N"_s));
        QCOMPARE(menus.newIdea()->shortcut(), QKeySequence(u"Ctrl+Alt+N"_s));
        QCOMPARE(menus.syncNow()->shortcut(), QKeySequence(u"Ctrl+R"_s));
        QVERIFY(menus.newPage()->isEnabled());
        QVERIFY(!menus.newIdea()->isEnabled());
        QVERIFY(!menus.newPageOfKind()->isEnabled());
        QVERIFY(!menus.syncNow()->isEnabled());
        QVERIFY(!menus.checkForUpdates()->isEnabled());
        // Enabled on the sign-in screen, and harmless there.
        menus.newPage()->trigger();
        QCOMPARE(state.store(), nullptr);

        const Product product = fixture.openWithProduct();
        state.setPhase(Phase::ready);
        QVERIFY(menus.newIdea()->isEnabled());
        QVERIFY(menus.syncNow()->isEnabled());
        menus.newIdea()->trigger();
        menus.newPageOfKind()->actions().at(1)->trigger(); // the second kind, a decision
        QList<LocalPage> created = fixture.state.store()->pages().values();
        QCOMPARE(created.size(), 2);
        std::sort(created.begin(), created.end(),
                  [](const LocalPage &a, const LocalPage &b) { return a.kind < b.kind; });
        QCOMPARE(created.at(0).kind, PageKind::spec);
        QCOMPARE(created.at(0).status, PageStatus::research);
        QCOMPARE(created.at(1).kind, PageKind::decision);
        QCOMPARE(created.at(1).productID, product.id);
        const int before = state.syncRequestCount();
        menus.syncNow()->trigger();
        QTRY_COMPARE(state.syncRequestCount(), before + 1);
    }
};

TAVORN_TEST_MAIN(ShellScreensTest)
#include "tst_shellscreens.moc"
