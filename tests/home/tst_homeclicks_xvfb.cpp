// The buttons of the product home as a person clicks them: each click is
// sent to the main window at the button's position, so a widget lying over
// it, or a parent letting the mouse through, takes the click instead. The
// home shows whole (no text cut, every button what a click at its centre
// reaches), and the start card's choices, the connect block, a kind of page
// to write, the path's step button and close button, the insights card's
// actions and connect button and the running job's row each do what they
// say.
#include "ClaudeFixture.h"
#include "PaintWait.h"
#include "ScreenFaults.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"

#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "home/HomeParts.h"
#include "platform/Uuid.h"
#include "pm/PMAnalysis.h"
#include "start/NewProductPath.h"
#include "start/NewProductPathModel.h"
#include "start/ProjectState.h"
#include "start/StartChoice.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/ContentPanel.h"
#include "ui/window/MainView.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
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
            page = f.addPage(product.id, PageKind::doc, u"Notas"_s).id;
            f.defaults.setValue(ProjectState::startedKey(product.id), true);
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
    QUuid page;
    MainView window{f.state};
};

// A visible widget of any window by its object name: a popover is a window
// of its own.
QWidget *shownWidget(const QString &name)
{
    for (QWidget *each : QApplication::allWidgets()) {
        if (each->objectName() == name && each->isVisible())
            return each;
    }
    return nullptr;
}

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
    // What the home shows before the click, past its pages and engine.
    std::function<void(HomeWindow &)> before = {};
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
              return w.f.defaults.boolean(ProjectState::withoutPMKey(w.product.id), false)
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
        {u"Analizar"_s, {true, true, u"analyze"_s, [](HomeWindow &) { return shownWidget(u"analyses"_s) != nullptr; }}},
        {u"Buscar avisos"_s,
         {true, true, u"searchInsights"_s,
          [](HomeWindow &w) {
              const auto &job = w.f.state.ai().pmJob();
              return job && job->title == u"Buscar avisos"_s;
          }}},
        {u"Conectar (el aviso de Claude Code)"_s,
         {true, false, u"connectClaude"_s, [](HomeWindow &w) { return w.f.state.sheets().showingAISettings(); }}},
        {u"El paso del camino: Empezar la entrevista"_s,
         {true, true, u"pathButton"_s, [](HomeWindow &w) { return w.f.state.sheets().showingInterview(); }}},
        {u"Abrir (el trabajo en curso)"_s,
         {true, true, u"pmJobOpen"_s, [](HomeWindow &w) { return w.f.state.selectedPageID() == w.page; },
          [](HomeWindow &w) {
              PMJob job;
              job.title = u"Documentar"_s;
              job.step = u"Escribiendo la Visión general"_s;
              job.running = true;
              job.pageID = w.page;
              w.f.state.ai().setPmJob(job);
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

    // A claude on this computer that says it is signed out.
    void signedOutClaude(HomeWindow &w)
    {
        ClaudeCode::Setup setup = scriptedClaude(m_dir.path(), false);
        setup.locateLimit = setup.versionLimit = setup.authStatusLimit = setup.loginLimit = 20s;
        w.f.state.ai().setClaudeSetup(setup);
    }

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
        if (c.engineReady)
            w.f.state.ai().setClaudeStatus(signedIn());
        else
            signedOutClaude(w);
        if (c.before)
            c.before(w);
        QVERIFY(w.open());
        StyledButton *button = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (button = w.button(c.button)) != nullptr; }), "no such button");
        QTRY_VERIFY(button->isEnabled());
        scrollTo(button);
        QTRY_VERIFY(centreShown(button, &w.window));
        QVERIFY(waitForPaint(button)); // as a person sees it: laid out and painted
        // The home rebuilds its parts as the engine's status and the job
        // arrive; once they have, it shows whole.
        QStringList faults;
        (void)QTest::qWaitFor([&] {
            faults = screenFaults(*w.home());
            return faults.isEmpty();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n")));

        QVERIFY2(clickAt(button), "the clicked button was deleted inside its own click");
        QTRY_VERIFY(c.done(w));
        // A sheet the button opened shows whole too.
        const QStringList sheetFaults = shownSheetFaults();
        QVERIFY2(sheetFaults.isEmpty(), qPrintable(sheetFaults.join(u'\n')));
    }

    // The sheet "Conectar con Claude" opens, clicked as a person clicks it:
    // it shows whole, "Conectar" starts the sign-in and keeps the sheet
    // open, and "Seguir sin PM" goes on without the PM and closes it.
    void theEngineSheetsButtonsDoWhatTheySay_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Conectar") << u"engineConnect"_s;
        QTest::newRow("Seguir sin PM") << u"engineSkip"_s;
    }

    void theEngineSheetsButtonsDoWhatTheySay()
    {
        QFETCH(QString, button);
        HomeWindow w(false, QSize(1000, 600));
        signedOutClaude(w);
        QVERIFY(w.open());
        StyledButton *connect = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (connect = w.button(u"connectClaude"_s)) != nullptr; }));
        QTRY_VERIFY(connect->isEnabled() && centreShown(connect, &w.window));
        QVERIFY(clickAt(connect));
        QPointer<QDialog> sheet;
        QTRY_VERIFY((sheet = w.home()->findChild<StartChoice *>()->engineSheet()) && sheet->isVisible());
        auto *target = sheet->findChild<StyledButton *>(button);
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible() && target->isEnabled() && centreShown(target, sheet));
        QVERIFY(waitForPaint(target));
        const QStringList faults = screenFaults(*sheet);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        QVERIFY(clickAt(target));
        if (button == u"engineSkip"_s) {
            QTRY_VERIFY(w.f.defaults.boolean(ProjectState::withoutPMKey(w.product.id), false));
            QTRY_VERIFY(!sheet || !sheet->isVisible());
        } else {
            // The sign-in runs (or has already ended with its message), and
            // the sheet stays to show how it goes.
            const AIState &ai = w.f.state.ai();
            QTRY_VERIFY(ai.claudeConnecting() || ai.claudeConnectError());
            QVERIFY(sheet && sheet->isVisible());
        }
    }

    // Each analysis the insights card's "Analizar" lists, clicked in its
    // popover, closes it and starts its job.
    void eachAnalysisInThePopoverStartsItsJob_data()
    {
        QTest::addColumn<QString>("analysis");
        for (const PMAnalysis analysis : PMAnalysis::allCases())
            QTest::newRow(qPrintable(analysis.title())) << analysis.rawValue();
    }

    void eachAnalysisInThePopoverStartsItsJob()
    {
        QFETCH(QString, analysis);
        HomeWindow w(true, QSize(1100, 800));
        w.f.state.ai().setClaudeStatus(signedIn());
        QVERIFY(w.open());
        StyledButton *analyze = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (analyze = w.button(u"analyze"_s)) != nullptr; }));
        QVERIFY(clickWhenReachable(analyze));
        QWidget *popover = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (popover = shownWidget(u"analyses"_s)) != nullptr; }));
        auto *choice = popover->findChild<StyledButton *>(u"analysis-"_s + analysis);
        QVERIFY(choice);
        QVERIFY(waitForPaint(choice));
        const QStringList faults = screenFaults(*popover->window());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        const QString title = choice->accessibleName();
        QVERIFY(clickWhenReachable(choice));
        QTRY_VERIFY(!shownWidget(u"analyses"_s));
        QTRY_VERIFY(w.f.state.ai().pmJob() && w.f.state.ai().pmJob()->title == title);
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

        QVERIFY2(QTest::qWaitFor([&] {
                     scrollTo(row);
                     return missedAtCentre(row).isEmpty();
                 }),
                 qPrintable(missedAtCentre(row)));
        rightClickAt(row);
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
