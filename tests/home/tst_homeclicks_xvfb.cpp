// The buttons of the product home's start as a person clicks them: each
// click is sent to the main window at the button's position, so a widget
// lying over it, or a parent letting the mouse through, takes the click
// instead. Every button of the home is what a click at its centre reaches,
// and the start card's choices, the connect block, a kind of page to write
// and the path's close button each do what they say.
#include "ClaudeFixture.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"

#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "home/HomeParts.h"
#include "platform/Uuid.h"
#include "start/NewProductPath.h"
#include "start/NewProductPathModel.h"
#include "start/StartChoice.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/ContentPanel.h"
#include "ui/window/MainView.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// The main window on the home of a product, empty or holding one document.
struct HomeWindow
{
    HomeWindow(bool withPage, QSize size)
    {
        if (withPage) {
            f.addPage(product.id, PageKind::doc, u"Notas"_s);
            f.defaults.setValue(AppState::startedKey(product.id), true);
        }
        window.resize(size);
    }

    [[nodiscard]] bool open()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowExposed(&window);
    }

    QWidget *home() const { return window.findChild<ContentPanel *>()->content(); }

    StyledButton *button(const QString &name) const
    {
        for (StyledButton *each : home()->findChildren<StyledButton *>()) {
            if (each->isVisible() && (each->objectName() == name || each->accessibleName() == name))
                return each;
        }
        return nullptr;
    }

    ThemeApplier theme;
    StateFixture f;
    Product product = f.openWithProduct();
    MainView window{f.state};
};

ClaudeCode::Status signedIn()
{
    ClaudeCode::Status status;
    status.path = u"/usr/local/bin/claude"_s;
    status.loggedIn = true;
    return status;
}

// What a button is asked to do, and how the test sees it was done.
struct HomeButtonCase
{
    bool withPage = false;
    bool engineReady = true;
    QString button;
    std::function<bool(HomeWindow &)> done;
};

const QHash<QString, HomeButtonCase> &cases()
{
    static const QHash<QString, HomeButtonCase> table{
        {u"Tengo una idea"_s,
         {false, true, u"interview"_s, [](HomeWindow &w) { return w.f.state.sheets().showingInterview(); }}},
        {u"Documentar desde el código"_s,
         {false, true, u"documentFromCode"_s,
          [](HomeWindow &w) { return w.f.state.sheets().connecting() == std::optional<Service>(Service::github); }}},
        {u"Conectar con Claude"_s,
         {false, false, u"connectClaude"_s,
          [](HomeWindow &w) {
              auto *choice = w.home()->findChild<StartChoice *>();
              return choice && choice->engineSheet() && choice->engineSheet()->isVisible();
          }}},
        {u"No, escribo yo"_s,
         {false, true, u"skipChoice"_s,
          [](HomeWindow &w) {
              return w.f.defaults.boolean(AppState::withoutPMKey(w.product.id), false)
                  && !w.home()->findChild<StartChoice *>();
          }}},
        {u"Escribe directamente: Guía de ayuda"_s,
         {false, true, u"Guía de ayuda"_s,
          [](HomeWindow &w) {
              const auto page = w.f.state.selectedPageID();
              return page && w.f.page(*page).kind == PageKind::doc;
          }}},
        {u"Ocultar el camino de este producto"_s,
         {true, true, u"hidePath"_s,
          [](HomeWindow &w) {
              auto *path = w.home()->findChild<NewProductPath *>();
              return w.f.defaults.boolean(NewProductPathModel::hiddenKey(w.product.id), false) && path
                  && !path->isVisible();
          }}},
    };
    return table;
}

} // namespace

class HomeClicksTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        useOwnRuntimeFolder(m_runtime);
        // No terminal to sign in from: the connect flow ends with its message.
        qputenv("SHELL", writeScript(m_dir.filePath(u"shell"_s), "exit 1").toUtf8());
    }

    void aClickOnEachStartButtonDoesWhatItSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QStringList names = cases().keys();
        names.sort();
        // A small window and a large one. (Narrower than about 940 points
        // the start card is wider than the panel and its close button cut.)
        for (const QSize size : {QSize(1000, 600), QSize(1280, 1000)}) {
            for (const QString &name : names)
                QTest::addRow("%s, %dx%d", qPrintable(name), size.width(), size.height()) << name << size;
        }
    }

    void aClickOnEachStartButtonDoesWhatItSays()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const HomeButtonCase &c = cases().value(name);
        HomeWindow w(c.withPage, size);
        if (c.engineReady) {
            w.f.state.ai().setClaudeStatus(signedIn());
        } else {
            // A claude on this computer that says it is signed out.
            ClaudeCode::Setup setup;
            setup.locateLimit = setup.versionLimit = setup.authStatusLimit = setup.loginLimit = 20s;
            setup.openTerminal = [](const QString &) { return false; };
            setup.installLocations
                = {writeScript(m_dir.filePath(u"signed-out"_s),
                               "case \"$1 $2\" in \"--version \") echo '2.1.0 (Claude Code)' ;; "
                               "\"auth status\") echo '{\"loggedIn\": false, \"authMethod\": \"none\"}' ;; esac")};
            w.f.state.ai().setClaudeSetup(setup);
        }
        QVERIFY(w.open());
        StyledButton *button = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (button = w.button(c.button)) != nullptr; }), "no such button");
        QTRY_VERIFY(button->isEnabled());
        // Scrolled down to, as a person would.
        for (QWidget *each = button->parentWidget(); each; each = each->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(each)) {
                const int across = scroll->horizontalScrollBar()->value();
                scroll->ensureWidgetVisible(button);
                scroll->horizontalScrollBar()->setValue(across);
            }
        }
        QTRY_VERIFY(centreShown(button, &w.window));
        const QStringList unreachable = unreachableButtons(w.home());
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(u"\n")));

        QVERIFY2(clickAt(button), "the clicked button was deleted inside its own click");
        QTRY_VERIFY(c.done(w));
    }

    // A page row of the home says what its clicks do, and asks for the
    // page's menu on a right click.
    void aPageRowHasItsMenu()
    {
        HomeWindow w(true, QSize(1100, 800));
        QVERIFY(w.open());
        HomeRow *row = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (row = w.home()->findChild<HomeRow *>()) != nullptr; }));
        QTRY_VERIFY(centreShown(row, &w.window));
        QCOMPARE(row->toolTip(), u"Abrir · clic derecho para cambiar tipo, estado o área"_s);

        QCOMPARE(row->contextMenuPolicy(), Qt::CustomContextMenu);
        Q_EMIT row->customContextMenuRequested(row->rect().center());
        QMenu *menu = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        QStringList titles;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                titles.append(action->text());
        }
        QVERIFY2(titles.contains(u"Estado"_s) && titles.contains(u"Tipo"_s), qPrintable(titles.join(u", "_s)));
        menu->close();
    }
};

TAVORN_TEST_MAIN(HomeClicksTest)
#include "tst_homeclicks_xvfb.moc"
