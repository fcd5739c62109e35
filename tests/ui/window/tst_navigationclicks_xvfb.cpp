// Clicks that show another screen or open a page, sent to the main window at
// the clicked widget's position as the desktop sends them: a card of each
// board, a row of each list, of the home and of the sidebar, and a chip of
// the home. Each one navigates, and the screen it replaced is gone only
// after the click's own events have ended (a use-after-free shows under the
// sanitizers even where the plain build survives it).
#include "TasksFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"

#include "app/AppScreen.h"
#include "home/HomeParts.h"
#include "home/SinceLastVisit.h"
#include "home/VisitsState.h"
#include "pages/PageListRow.h"
#include "tasks/BoardCard.h"
#include "tasks/BoardMode.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/ContentPanel.h"
#include "ui/window/MainView.h"
#include "ui/window/Sidebar.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// The main window signed in to a product with specs in two phases (one
// done since the last visit), an idea, a document and a sprint whose task
// links a spec.
struct NavigationWindow
{
    // The order of these steps matters. The pages, the sprint and its task are written first, then
    // sync() and load() bring them into the app's state, and the visit begins last. The change
    // made after beginVisit() is the one the home reports as news.
    NavigationWindow()
    {
        payment = write(PageKind::spec, u"Pago con tarjeta"_s, PageStatus::build, 3, u"Pagos"_s);
        search = write(PageKind::spec, u"Buscador"_s, PageStatus::build, 5, std::nullopt);
        idea = write(PageKind::spec, u"Modo oscuro"_s, PageStatus::research, std::nullopt, std::nullopt);
        guide = write(PageKind::doc, u"Cómo empezar"_s, PageStatus::draft, std::nullopt, u"Pagos"_s);
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        // The task carries the id of the payment spec, so the sprint board case expects a click on
        // its spec button to open that page.
        f.addTask(u"Cobrar con tarjeta"_s, TaskStatus::todo, 1, sprint.id, {}, payment);
        f.sync();
        f.load();
        f.state->visits().beginVisit(f.product.id);
        // This page starts in build and turns launched after the visit has begun. Done before
        // beginVisit(), the change would belong to the past and the chip ending in "pasó a
        // Lanzada" would have nothing to report.
        LocalPage launched = f.page(search);
        launched.status = PageStatus::launched;
        f.store().put(launched);
    }

    // Writes one page to the test server and returns its id. The app knows nothing of it until the
    // constructor's sync() and load(), so any further page has to be written before those calls.
    QUuid write(PageKind kind, const QString &title, PageStatus status, std::optional<int> number,
                std::optional<QString> area)
    {
        LocalPage page = SignedInBackend::newPage(f.product.id, title, {}, std::nullopt, 1, kind);
        page.status = status;
        page.number = number;
        page.area = std::move(area);
        f.server.writePage(page);
        return page.id;
    }

    // Builds the view over a state that is already filled, at a fixed size so the layout is the
    // same in each case. It returns false if the window is not exposed in time; until it is, no
    // click could land.
    [[nodiscard]] bool open()
    {
        window = std::make_unique<MainView>(*f.state);
        window->resize(1280, 860);
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Asked for again at each call, because a navigation puts another widget in the panel. It
    // needs open() to have run: before that there is no window to search.
    QWidget *screen() const { return window->findChild<ContentPanel *>()->content(); }

    // The fixture is declared before the window, so it is destroyed after it: the view refers to
    // the fixture's state until its own end.
    TasksFixture f;
    ThemeApplier theme;
    std::unique_ptr<MainView> window;
    // The ids differ from one window to the next, so the case table names these fields by pointer
    // to member and reads them from the window at hand.
    QUuid payment;
    QUuid search;
    QUuid idea;
    QUuid guide;
};

// The first visible widget of type T under `root` that `matches`.
template <typename T> T *shown(QWidget *root, const std::function<bool(T *)> &matches)
{
    // isVisible() is false when a parent is hidden, but true for a widget scrolled out of its
    // viewport. A match found here may therefore still need scrolling before it can be clicked.
    for (T *each : root->findChildren<T *>()) {
        if (each->isVisible() && matches(each))
            return each;
    }
    return nullptr;
}

PageListRow *listRow(QWidget *screen, const QString &title)
{
    return shown<PageListRow>(screen, [title](PageListRow *row) { return row->page().title == title; });
}

QAbstractButton *sidebarButton(QWidget *window, const QString &name)
{
    // The search stays inside the sidebar, because the same title can also stand on a row or card
    // of the screen beside it.
    return shown<QAbstractButton>(window->findChild<Sidebar *>(),
                                  [name](QAbstractButton *button) { return button->accessibleName() == name; });
}

// Where a case starts, what it clicks there and where that leads.
struct ClickCase
{
    std::function<void(NavigationWindow &)> start;
    // Called again and again while the test waits, so it must return null, not fail, as long as
    // the widget does not exist yet.
    std::function<QWidget *(NavigationWindow &)> target;
    std::function<bool(NavigationWindow &)> arrived;
    bool twice = false;
};

// Returns a step to run later: the table is built once, before it is known which window the step
// will act on.
auto showing(AppScreen screen)
{
    return [screen](NavigationWindow &w) { w.f.state->show(screen); };
}

auto opening(QUuid NavigationWindow::*page)
{
    return [page](NavigationWindow &w) { w.f.state->setSelectedPageID(w.*page); };
}

auto opened(QUuid NavigationWindow::*page)
{
    // With no page selected the comparison is simply false, so this can be polled from the moment
    // of the click.
    return [page](NavigationWindow &w) { return w.f.state->selectedPageID() == w.*page; };
}

auto arrivedAt(AppScreen screen)
{
    // Both halves are needed. From an open page, a sidebar row has to clear the selection as well
    // as change the screen.
    return [screen](NavigationWindow &w) { return !w.f.state->selectedPageID() && w.f.state->screen() == screen; };
}

// A card of the first phase, which shows at any width.
QWidget *boardCard(NavigationWindow &w)
{
    // The idea is in research, while the two specs start in build, so its card is the one that
    // stands in the first phase.
    return shown<BoardCard>(w.screen(), [](BoardCard *card) { return card->model().title == u"Modo oscuro"_s; });
}

const QHash<QString, ClickCase> &cases()
{
    static const QHash<QString, ClickCase> table{
        {u"phase board card"_s, {showing(AppScreen::board()), boardCard, opened(&NavigationWindow::idea)}},
        {u"phase board card, double click"_s,
         {showing(AppScreen::board()), boardCard, opened(&NavigationWindow::idea), true}},
        {u"sprint board task's spec"_s,
         {[](NavigationWindow &w) {
              // The mode is stored before the board is shown, so the board that comes up is the
              // sprint one, where the task and its spec button are.
              BoardMode::store(w.f.defaults, BoardMode::sprint);
              w.f.state->show(AppScreen::board());
          },
          [](NavigationWindow &w) -> QWidget * {
              return shown<StyledButton>(w.screen(),
                                         [](StyledButton *button) { return button->objectName() == u"taskSpec"_s; });
          },
          opened(&NavigationWindow::payment)}},
        {u"spec list row"_s,
         {showing(AppScreen::kind(PageKind::spec)),
          [](NavigationWindow &w) -> QWidget * { return listRow(w.screen(), u"Pago con tarjeta"_s); },
          opened(&NavigationWindow::payment)}},
        {u"area list row"_s,
         {showing(AppScreen::area(u"Pagos"_s)),
          [](NavigationWindow &w) -> QWidget * { return listRow(w.screen(), u"Cómo empezar"_s); },
          opened(&NavigationWindow::guide)}},
        {u"ideas list row"_s,
         {showing(AppScreen::ideas()),
          [](NavigationWindow &w) -> QWidget * { return listRow(w.screen(), u"Modo oscuro"_s); },
          opened(&NavigationWindow::idea)}},
        {u"home row"_s,
         {showing(AppScreen::home()),
          [](NavigationWindow &w) -> QWidget * {
              HomeRow *row = shown<HomeRow>(w.screen(),
                                            [](HomeRow *each) { return each->page().title == u"Pago con tarjeta"_s; });
              // Scrolled to, as a person would.
              if (row)
                  w.screen()->findChild<QScrollArea *>()->ensureWidgetVisible(row);
              // Null while the home has no such row yet, which makes the test try again.
              return row;
          },
          opened(&NavigationWindow::payment)}},
        {u"home chip since the last visit"_s,
         {showing(AppScreen::home()),
          [](NavigationWindow &w) -> QWidget * {
              auto *since = shown<SinceLastVisit>(w.screen(), [](SinceLastVisit *) { return true; });
              if (!since)
                  return nullptr;

              for (StyledButton *chip : since->chips()) {
                  // Just the end of the name is compared, as the change is what picks the chip;
                  // search is the one page that turned launched during the visit.
                  if (chip->accessibleName().endsWith(u" pasó a Lanzada"_s))
                      return chip;
              }
              return nullptr;
          },
          opened(&NavigationWindow::search)}},
        {u"sidebar page row from a page"_s,
         {opening(&NavigationWindow::guide),
          [](NavigationWindow &w) -> QWidget * { return sidebarButton(w.window.get(), u"Pago con tarjeta"_s); },
          opened(&NavigationWindow::payment)}},
        {u"sidebar area row from a page"_s,
         {opening(&NavigationWindow::guide),
          [](NavigationWindow &w) -> QWidget * { return sidebarButton(w.window.get(), u"Pagos"_s); },
          arrivedAt(AppScreen::area(u"Pagos"_s))}},
        {u"sidebar screen row from the home"_s,
         {showing(AppScreen::home()),
          [](NavigationWindow &w) -> QWidget * { return sidebarButton(w.window.get(), u"Tablero"_s); },
          arrivedAt(AppScreen::board())}},
    };
    return table;
}

} // namespace

class NavigationClicksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aClickNavigatesAndTheOldScreenGoesAfterIt_data()
    {
        QTest::addColumn<QString>("name");
        // A QHash gives its keys in no fixed order, so they are sorted to list the rows alike in
        // each run.
        QStringList names = cases().keys();
        names.sort();
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    void aClickNavigatesAndTheOldScreenGoesAfterIt()
    {
        QFETCH(QString, name);
        // value() returns a copy, and binding it to a const reference keeps that copy alive to the
        // end of the test.
        const ClickCase &c = cases().value(name);
        NavigationWindow w;
        QVERIFY(w.open());
        c.start(w);
        // Found, laid out and in view: a click at its centre reaches it.
        QWidget *target = nullptr;
        // The target is looked up afresh on each try, since the screen may still be filling or
        // changing its layout. The wait ends when missedAtCentre() has nothing to report;
        // otherwise its text becomes the failure message.
        QVERIFY2(QTest::qWaitFor([&] { return (target = c.target(w)) && missedAtCentre(target).isEmpty(); }),
                 target ? qPrintable(missedAtCentre(target)) : "nothing to click");
        // A QPointer turns null when its widget is deleted, which is how the test learns that the
        // old screen is gone without touching it.
        const QPointer<QWidget> before = w.screen();
        QVERIFY(before);
        // From here on target may point to a deleted widget, so the checks below use the state and
        // the guarded pointer instead.
        QVERIFY2(clickAt(target, c.twice ? 2 : 1), "the clicked widget was deleted inside its own click");
        QTRY_VERIFY(c.arrived(w));
        // The wait runs the event loop between tries, which gives a deletion put off during the
        // click its chance to happen. Checked at once, the old screen could still be there.
        QTRY_VERIFY(!before);
        QTRY_VERIFY(w.screen()->isVisible());
    }
};

TAVORN_TEST_MAIN(NavigationClicksTest)
#include "tst_navigationclicks_xvfb.moc"
