/*
 * Builds the sidebar, the rail, the footer and their menus on a fixture state, and checks what
 * they show and what their actions change. Tests usually alter the state, let the event loop run
 * where a view updates late, and then inspect the widgets. Two tests are about work that must not
 * happen: one compares widget pointers across saves, the other counts paint and layout events with
 * a filter on the application. The fixture is rebuilt for each test, while the standard defaults
 * and the application palette are shared by the whole process.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "PaintWait.h"
#include "StateFixture.h"
#include "ai/ClaudeUsageRing.h"
#include "app/SheetRequests.h"
#include "platform/UserDefaults.h"
#include "start/WelcomeState.h"
#include "ui/product/ProductSwitcher.h"
#include "ui/style/Appearance.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/Popover.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/AccountMenu.h"
#include "ui/window/IconRail.h"
#include "ui/window/MainView.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarFooter.h"
#include "ui/window/SidebarMode.h"
#include "ui/window/SyncStatusView.h"

#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// Separators become a dash, so their position is compared along with the entries.
QStringList actionTexts(const QMenu *menu)
{
    QStringList result;
    for (QAction *action : menu->actions())
        result.append(action->isSeparator() ? u"—"_s : action->text());
    return result;
}

// Matches the whole text, among this menu's own entries only; those of a submenu are found by
// calling it again on that submenu. Null when there is none.
QAction *find(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList names(const QList<StyledButton *> &buttons)
{
    QStringList result;
    for (StyledButton *button : buttons)
        result.append(button->accessibleName());
    return result;
}

// A widget drawn on `backdrop`, for a person to look at.
QImage pictureOf(QWidget &widget, const QColor &backdrop)
{
    QImage picture(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled, and the widget may leave parts of
    // itself unpainted.
    picture.fill(backdrop);
    {
        // The inner block ends the painter before the image is returned; an image should not be
        // handed on while being painted.
        QPainter painter(&picture);
        widget.render(&painter);
    }
    return picture;
}

// The darkest pixel of a text on a light background: the text's colour.
QColor darkest(const QImage &image, const QRect &area)
{
    QColor result = Qt::white;
    // bottom() and right() of a QRect are the last row and column inside it, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Smoothed edges of letters blend with the light background and come out lighter than
            // the text, so the minimum lies in the solid part of a stroke. An area with nothing
            // darker gives white.
            if (pixel.lightness() < result.lightness())
                result = pixel;
        }
    }
    return result;
}

// Paints and layout passes of chosen widgets, as the event loop delivers
// them.
class EventCounter final : public QObject
{
public:
    // A filter on the application sees the events of every object in the main thread. Counting
    // starts at construction and ends with the counter, whose filter Qt drops on destruction.
    explicit EventCounter(QEvent::Type type) : m_type(type) { qApp->installEventFilter(this); }
    // Zero for a widget that received none.
    int of(const QObject *watched) const { return m_counts.value(watched); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Counts deliveries, not requests: several update() calls merged by Qt into one paint
        // count once. The pointer serves only as a key and is never followed.
        if (event->type() == m_type)
            ++m_counts[watched];
        // False passes the event on, so the widgets behave as if nobody were counting.
        return false;
    }

private:
    QEvent::Type m_type;
    QHash<const QObject *, int> m_counts;
};

// Runs what the event loop has queued, and what that queues in turn.
void drainEvents()
{
    // A handler may queue further events, so one pass might not be enough. The fixed number of
    // passes keeps a widget that goes on queueing from hanging the test. Nothing here waits for
    // timers that are not yet due.
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
}

} // namespace

class SidebarViewsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::StateFixture> f;
    Product product;

    // Status, area and number are set on a local copy, which the put then writes to the store.
    LocalPage add(PageKind kind, const QString &title, PageStatus status,
                  const std::optional<QString> &area = std::nullopt, std::optional<int> number = std::nullopt)
    {
        LocalPage page = f->addPage(product.id, kind, title);
        page.status = status;
        page.area = area;
        page.number = number;
        f->state.store()->put(page);
        return page;
    }

    // A product with areas, an idea, a question and three versions.
    void fill()
    {
        // Ten pages in all. The pictures test looks for a label with that count, so adding or
        // removing one here means changing it there.
        add(PageKind::spec, u"Entrada con correo"_s, PageStatus::design, u"Cuenta"_s, 3);
        add(PageKind::decision, u"Sin contraseñas"_s, PageStatus::accepted, u"Cuenta"_s, 1);
        add(PageKind::doc, u"Cómo entrar"_s, PageStatus::ready, u"Cuenta"_s);
        add(PageKind::spec, u"Cobro mensual con una descripción larguísima"_s, PageStatus::build, u"Pagos"_s, 7);
        add(PageKind::spec, u"Modo oscuro"_s, PageStatus::research);
        add(PageKind::doc, u"Pregunta · ¿Quién paga?"_s, PageStatus::draft, AppState::researchArea);
        add(PageKind::changelog, u"Versión 1.2"_s, PageStatus::draft);
        add(PageKind::changelog, u"Versión 1.1"_s, PageStatus::published);
        add(PageKind::changelog, u"Versión 1.0"_s, PageStatus::published);
        // This doc is what makes the "Sin área" entry appear; the idea and the versions have no
        // area either but do not count for it.
        add(PageKind::doc, u"Notas sueltas"_s, PageStatus::draft);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::StateFixture>();
        product = test::StateFixture::makeProduct(u"Alba"_s);
        product.icon = QString();
        f->openStore({product, test::StateFixture::makeProduct(u"Bruma"_s)});
        // With two products in the store the selection is made explicit, since add puts its pages
        // in this one.
        f->state.setSelectedProductID(product.id);
        // The account menu takes its tooltip and first entry from this address.
        f->state.setEmail(u"marta@ejemplo.es"_s);
    }

    // The views are built on f->state and are locals of the tests, so they are gone before the
    // state is destroyed.
    void cleanup() { f.reset(); }

    void railWithoutPagesOffersNoBoardAndNoAreas()
    {
        IconRail rail(f->state);
        // These three need no pages; once fill has run, the same list has six names.
        QCOMPARE(names(rail.navigationButtons()), (QStringList{u"Resumen"_s, u"Ideas"_s, u"Research"_s}));
        QVERIFY(!IconRailModel::showsAreasMenu(f->state));
        QVERIFY(rail.searchButton());
        QCOMPARE(rail.searchButton()->toolTip(), u"Buscar una página (Ctrl+K)"_s);
    }

    // The plan usage ring sits between the search and the account, in the
    // footer of the full sidebar and in the rail.
    void usageRingBesideTheAccount()
    {
        SidebarFooter footer(f->state);
        footer.resize(280, 40);
        IconRail rail(f->state);
        rail.resize(72, 700);
        footer.show();
        rail.show();
        // Positions mean something only after the layouts have run, so both widgets must be on
        // screen before they are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&footer) && QTest::qWaitForWindowExposed(&rail));
        QVERIFY(footer.usageRing() && rail.usageRing());
        // The footer is a row, compared by x; the rail is a column, compared by y. Both values are
        // relative to the parent, so the order holds only while the compared widgets share one.
        QVERIFY(footer.searchButton()->x() < footer.usageRing()->x());
        QVERIFY(footer.usageRing()->x() < footer.accountMenu()->x());
        QVERIFY(rail.searchButton()->y() < rail.usageRing()->y());
        QVERIFY(rail.usageRing()->y() < rail.accountMenu()->y());
    }

    void railAreasMenuAndSelection()
    {
        add(PageKind::doc, u"Entrevista"_s, PageStatus::draft, AppState::researchArea);
        // The research area is reserved and makes no entry, so the menu holds just a placeholder,
        // which has no screen to lead to.
        QCOMPARE(IconRailModel::areasMenu(f->state).size(), 1);
        QCOMPARE(IconRailModel::areasMenu(f->state).first().title, u"Aún no hay áreas"_s);
        QVERIFY(!IconRailModel::areasMenu(f->state).first().screen);

        fill();
        // Built after fill, so its buttons already reflect the pages.
        IconRail rail(f->state);
        QCOMPARE(names(rail.navigationButtons()),
                 (QStringList{u"Resumen"_s, u"Ideas"_s, u"Tablero"_s, u"Research"_s, u"Áreas"_s, u"Versiones"_s}));
        QStringList items;
        for (const auto &item : IconRailModel::areasMenu(f->state))
            items.append(item.title);
        QCOMPARE(items, (QStringList{u"Cuenta"_s, u"Pagos"_s, u"Sin área"_s}));

        f->state.show(AppScreen::area(u"Pagos"_s));
        QVERIFY(IconRailModel::areasMenuSelected(f->state));
        f->state.show(AppScreen::kind(PageKind::changelog));
        QVERIFY(IconRailModel::versionsButton(f->state)->selected);
        // The screen is still the versions list, but an open page takes the selection away from
        // every button.
        f->state.setSelectedPageID(f->state.versions().first().id);
        QVERIFY(!IconRailModel::versionsButton(f->state)->selected);
        for (const auto &button : IconRailModel::screenButtons(f->state))
            QVERIFY(!button.selected);
    }

    void accountMenuEntriesAndSettings()
    {
        QCOMPARE(AccountMenuModel::initials(u"marta@ejemplo.es"_s), u"MA"_s);
        // A one-letter address gives one initial, with no padding.
        QCOMPARE(AccountMenuModel::initials(u"m"_s), u"M"_s);
        AccountMenu account(f->state);
        QCOMPARE(account.button()->toolTip(), u"marta@ejemplo.es · sincronizar o cerrar sesión"_s);
        QMenu *menu = account.buildMenu();
        QCOMPARE(actionTexts(menu),
                 (QStringList{u"marta@ejemplo.es"_s, u"Sincronizar ahora"_s, u"Ajustes de IA…"_s,
                              u"Conecta Tavorn con tu IA…"_s, u"Bienvenida a Tavorn"_s, u"Avisos del escritorio"_s,
                              u"Apariencia"_s, u"Tamaño del texto"_s, u"—"_s, u"Cerrar sesión"_s}));
        // The address heads the menu as a disabled entry.
        QVERIFY(!menu->actions().first()->isEnabled());

        QMenu *sizes = find(menu, u"Tamaño del texto"_s)->menu();
        QCOMPARE(actionTexts(sizes), (QStringList{u"Normal"_s, u"Grande"_s, u"Muy grande"_s}));
        // "Grande" is ticked before the test has chosen any size.
        QVERIFY(find(sizes, u"Grande"_s)->isChecked());
        find(sizes, u"Muy grande"_s)->trigger();
        // What is stored is a key, not the label of the entry.
        QCOMPARE(f->defaults.string(u"textSize"_s), u"extraLarge"_s);

        // A stored value that matches no entry leaves all of them unticked. The menu is built
        // again after the write so that its ticks come from the new value.
        f->defaults.setValue(u"appearance"_s, u"sepia"_s);
        QMenu *looks = find(account.buildMenu(), u"Apariencia"_s)->menu();
        for (QAction *action : looks->actions())
            QVERIFY(!action->isChecked());

        // Triggering only raises a flag in the state, so no dialog has to be opened to check it.
        find(account.buildMenu(), u"Ajustes de IA…"_s)->trigger();
        QVERIFY(f->state.sheets().showingAISettings());
        find(account.buildMenu(), u"Bienvenida a Tavorn"_s)->trigger();
        QVERIFY(f->state.welcome().showingWelcome());
    }

    // Switching to "Clara" from the menu: the next time it opens, it is light.
    void accountMenuFollowsTheAppearance()
    {
        // Two stores are involved: the menu's action writes the fixture's defaults, while the
        // theme follows the standard ones of the process. That is why the test copies the choice
        // across by hand further down.
        UserDefaults &standard = UserDefaults::standard();
        standard.setValue(u"appearance"_s, u"dark"_s);
        // As a desktop's platform theme does when the style is set.
        QApplication::setPalette(ThemeApplier::palette(Appearance(Appearance::dark)), "QMenu");
        // Created once the dark value is stored, so the test starts out dark.
        ThemeApplier theme;
        QWidget window;
        window.resize(300, 700);
        // The window owns the sidebar and deletes it.
        new Sidebar(f->state, &window);
        window.show();
        AccountMenu *account = window.findChild<AccountMenu *>();
        QVERIFY(account);
        const QColor dark = ThemeApplier::palette(Appearance(Appearance::dark)).color(QPalette::Window);
        const QPalette lightPalette = ThemeApplier::palette(Appearance(Appearance::light));
        QMenu *first = account->buildMenu();
        QCOMPARE(first->palette().color(QPalette::Window), dark);
        first->popup(QPoint(20, 20));
        QTRY_VERIFY(first->isVisible());
        QAction *light = nullptr;
        for (QAction *action : find(first, u"Apariencia"_s)->menu()->actions()) {
            if (action->text() == u"Clara")
                light = action;
        }
        QVERIFY(light);
        light->trigger();
        first->hide();
        QCOMPARE(f->defaults.string(u"appearance"_s), u"light"_s);
        standard.setValue(u"appearance"_s, u"light"_s); // the application's state writes the standard defaults
        QMenu *menu = account->buildMenu();
        // A palette set for a class, like the one for QMenu above, outranks the general
        // application palette. Changing only the general one would leave this menu dark.
        QCOMPARE(menu->palette().color(QPalette::Window), lightPalette.color(QPalette::Window));
        menu->popup(QPoint(20, 20));
        QTRY_VERIFY(menu->isVisible());
        const QImage picture = menu->grab().toImage();
        QVERIFY(picture.save(test::outputDir() + u"/account-menu-light.png"_s));
        // Looks at the middle of the third pixel row from the bottom, where background is expected
        // and not text. Lightness runs from 0 to 255.
        QVERIFY(picture.pixelColor(picture.width() / 2, picture.height() - 3).lightness() > 200);
        menu->hide();
        // The standard defaults outlive the fixture, so the value is removed for the tests that
        // follow.
        standard.remove(u"appearance"_s);
    }

    void searchShortcutBelongsToTheFullSidebar()
    {
        QWidget window;
        auto *sidebar = new Sidebar(f->state, &window);
        sidebar->resize(240, 600);
        window.resize(240, 600);
        window.show();
        window.activateWindow();
        // A window's shortcuts fire only while it is active, so the key press has to wait for
        // that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(f->state.sheets().showingSearch());
        // Cleared so that the last check speaks of the second key press alone.
        f->state.sheets().setShowingSearch(false);
        sidebar->setFace(Sidebar::Face::rail);
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!f->state.sheets().showingSearch());
    }

    void sidebarFollowsTheStateAndKeepsWhatWasOpenedByHand()
    {
        fill();
        Sidebar sidebar(f->state);
        sidebar.resize(240, 700);
        QVERIFY(sidebar.expansion().expanded.isEmpty());
        const auto pages = f->state.areaPages(u"Cuenta"_s);
        // The area is folded in the expansion; its rows appear because the selected page belongs
        // to it.
        f->state.setSelectedPageID(pages.first().id);
        QTRY_VERIFY(sidebar.list()->findChildren<StyledButton *>().size() > 0);
        bool listed = false;
        // Each try asks for list() again, because a rebuild replaces that widget and a pointer
        // kept from before would point to the old one. The flag is reset too, so an earlier try
        // cannot decide the result.
        QTRY_VERIFY([&] {
            listed = false;
            for (StyledButton *button : sidebar.list()->findChildren<StyledButton *>())
                listed = listed || button->accessibleName() == pages.first().title;
            return listed;
        }());
    }

    // A save of a page's text, or of a field no row draws, keeps the
    // sidebar's and the rail's widgets; what they draw rebuilds them. A kept
    // row's menu reads the page as stored when it opens.
    void rowsAreRebuiltOnlyWhenTheyChange()
    {
        fill();
        const PageSummary open = f->state.areaPages(u"Cuenta"_s).first();
        f->state.setSelectedPageID(open.id);
        Sidebar sidebar(f->state);
        sidebar.resize(240, 700);
        // The test compares pointers: the same widget means the rows were kept, another means they
        // were rebuilt.
        QWidget *list = sidebar.list();
        const QList<StyledButton *> railButtons = sidebar.rail()->navigationButtons();

        f->clock.advance(std::chrono::minutes(5));
        f->state.saveLocal(open.id, std::nullopt, u"Texto nuevo"_s);
        // Neither the sidebar's row nor the rail draws the status, so this must not rebuild them.
        f->state.setStatus(PageStatus::build, open.id);
        // The views update from the event loop. Without this the comparisons below would hold
        // simply because nothing had run yet.
        QCoreApplication::processEvents();
        QCOMPARE(sidebar.list(), list);
        QCOMPARE(sidebar.rail()->navigationButtons(), railButtons);
        StyledButton *row = nullptr;
        for (StyledButton *button : list->findChildren<StyledButton *>()) {
            if (button->accessibleName() == open.title)
                row = button;
        }
        QVERIFY(row);
        // Stands in for a right click, which raises the same signal.
        Q_EMIT row->customContextMenuRequested(QPoint(4, 4));
        auto *menu = row->findChild<QMenu *>();
        QVERIFY(menu);
        QStringList ticked;
        for (QAction *status : find(menu, u"Estado"_s)->menu()->actions()) {
            if (status->isChecked())
                ticked.append(status->text());
        }
        // The status changed after the row was built, so the tick on the new one shows that the
        // menu reads the stored page when it opens.
        QCOMPARE(ticked, QStringList{PageStatus(PageStatus::build).label()});
        // The menu is a child of the row, so it is closed before the new title replaces the row.
        menu->close();

        f->state.saveLocal(open.id, u"Entrada con enlace"_s, std::nullopt);
        QCoreApplication::processEvents();
        // The old list may be deleted by now; only its address is compared.
        QVERIFY(sidebar.list() != list);
        // The rail draws no page titles, so it is kept while the list is rebuilt. Moving to the
        // board changes its selected button, and then it is rebuilt.
        QCOMPARE(sidebar.rail()->navigationButtons(), railButtons);
        f->state.show(AppScreen::board());
        QCoreApplication::processEvents();
        QVERIFY(sidebar.rail()->navigationButtons() != railButtons);
    }

    // A save changes the sync state's text: the footer's sync button is laid
    // out and painted once, with the text whole, and the window is not laid
    // out again. In a narrower sidebar the text is cut, clear of the search.
    void syncTextChangeLaysOutTheFooterOnce()
    {
        fill();
        const PageSummary open = f->state.areaPages(u"Cuenta"_s).first();
        f->state.setSelectedPageID(open.id);
        // Stored before the window is built, so that it opens with a sidebar wide enough for the
        // whole text.
        f->defaults.setValue(SidebarSettings::widthKey, 320.0);
        MainView window(f->state);
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *sidebar = window.findChild<Sidebar *>();
        SidebarFooter *footer = sidebar->footer();
        auto *sync = footer->findChild<SyncStatusView *>();
        QVERIFY(sync);
        auto *text = sync->findChild<ElidedLabel *>();
        QCOMPARE(text->fullText(), u"Sincronizado"_s);
        // The first paints and layouts must be over before the counters exist, or they would be
        // counted as caused by the save.
        QVERIFY(test::waitForPaint(&window));
        drainEvents();

        const EventCounter paints(QEvent::Paint);
        const EventCounter layouts(QEvent::LayoutRequest);
        f->state.saveLocal(open.id, std::nullopt, u"Texto nuevo"_s);
        // Waits for the first paint and then drains the queue, so that a second paint would have
        // arrived before the exact counts are checked.
        QTRY_VERIFY(paints.of(text) >= 1);
        drainEvents();
        QCOMPARE(text->fullText(), u"1 cambio por subir"_s);
        QCOMPARE(paints.of(text), 1);
        QCOMPARE(paints.of(footer), 1);
        // At most one, since a layout pass is allowed here but not required. The window, in
        // contrast, must get none.
        QVERIFY(layouts.of(sync->button()) <= 1);
        QVERIFY(layouts.of(footer) <= 1);
        QVERIFY(layouts.of(sidebar) <= 1);
        QCOMPARE(layouts.of(&window), 0);

        // The button is as wide as its text, at the row's leading edge.
        QVERIFY(!text->isElided());
        const QRect button = sync->button()->geometry();
        QCOMPARE(button.left(), 0);
        QCOMPARE(button.size(), sync->button()->sizeHint());
        // The label's geometry is relative to the button; shifting it by the button's corner puts
        // both in the coordinates of the sync view.
        QVERIFY(button.contains(text->geometry().translated(button.topLeft())));
        // The search button's x is measured in the footer, so the corner is mapped there before
        // comparing.
        QVERIFY(sync->mapTo(footer, button.topRight()).x() < footer->searchButton()->x());
        QCOMPARE(sync->button()->geometry().center().y(), sync->rect().center().y());

        // 320 less 80 gives the 240 awaited below.
        window.dragSidebar(-80);
        window.endSidebarDrag();
        QTRY_COMPARE(sidebar->width(), 240);
        drainEvents();
        QVERIFY(text->isElided());
        // Cut, but not down to nothing.
        QVERIFY(!text->text().isEmpty());
        // Reads the geometry again, because `button` still holds the one from the wide layout.
        QVERIFY(sync->mapTo(footer, sync->button()->geometry().topRight()).x() < footer->searchButton()->x());
    }

    void pictures_data() { test::appearanceRows(); }
    void pictures()
    {
        // Declared before the widgets, so it is destroyed after them and its appearance lasts as
        // long as they do.
        const test::PictureAppearance appearance;
        fill();
        f->state.setSelectedPageID(f->state.areaPages(u"Cuenta"_s).first().id);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::window));
        window.setPalette(palette);
        auto *sidebar = new Sidebar(f->state, &window);
        window.resize(260, 720);
        sidebar->resize(260, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Brings the rows up to date at once instead of waiting for the event loop, so the picture
        // shows the selected page.
        sidebar->refresh();
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(pictureOf(window, Theme::color(Theme::window)), u"sidebar-full"_s));
        // darkest finds the text's colour only on a light background, so the check is limited to
        // this appearance.
        if (appearance.appearance() == Appearance::light) {
            // Texts inside buttons keep their own colour, not the button's.
            const QImage light = window.grab().toImage();
            int checked = 0;
            for (QLabel *label : sidebar->findChildren<QLabel *>()) {
                // The count comes from fill. Hidden labels are passed over, since their pixels
                // would not be in the picture.
                if (label->text() != u"Producto · 10 páginas"_s || !label->isVisible())
                    continue;
                // The grab is in window coordinates, so the label's corner is mapped to the
                // window.
                QCOMPARE(darkest(light, QRect(label->mapTo(&window, QPoint()), label->size())),
                         Theme::color(Theme::textFaint));
                ++checked;
            }
            // Without this the test would pass if no label matched and the loop compared nothing.
            QCOMPARE(checked, 1);
        }

        sidebar->setFace(Sidebar::Face::rail);
        window.resize(72, 720);
        sidebar->resize(72, 720);
        // Leaves the page for its area's screen, so the rail is drawn with its areas button
        // selected.
        f->state.show(AppScreen::area(u"Cuenta"_s));
        sidebar->refresh();
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(pictureOf(window, Theme::color(Theme::window)), u"sidebar-rail"_s));

        sidebar->setFace(Sidebar::Face::full);
        window.resize(260, 720);
        sidebar->resize(260, 720);
        QCoreApplication::processEvents();
        // The panel opens over the window, never narrower than the app's.
        window.resize(820, 720);
        sidebar->switcher()->setOpen(true);
        // Asked for after opening, and checked for null before it is drawn.
        Popover *panel = sidebar->switcher()->panel();
        QVERIFY(panel);
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(*panel, u"product-switcher"_s));
        sidebar->switcher()->setOpen(false);
    }
};

// As the class uses Q_OBJECT in a source file, its moc output is included here, below the complete
// definition.
TAVORN_TEST_MAIN(SidebarViewsTest)
#include "tst_sidebarviews.moc"
