#include "TavornTest.h"

#include "AppearancePictures.h"
#include "StateFixture.h"
#include "platform/UserDefaults.h"
#include "ui/product/ProductSwitcher.h"
#include "ui/style/Appearance.h"
#include "ui/style/Popover.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/AccountMenu.h"
#include "ui/window/IconRail.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarFooter.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>

using namespace tavorn;

namespace {

QStringList actionTexts(const QMenu *menu)
{
    QStringList result;
    for (QAction *action : menu->actions())
        result.append(action->isSeparator() ? u"—"_qs : action->text());
    return result;
}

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
    picture.fill(backdrop);
    {
        QPainter painter(&picture);
        widget.render(&painter);
    }
    return picture;
}

// The darkest pixel of a text on a light background: the text's colour.
QColor darkest(const QImage &image, const QRect &area)
{
    QColor result = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.lightness() < result.lightness())
                result = pixel;
        }
    }
    return result;
}

} // namespace

class SidebarViewsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::StateFixture> f;
    Product product;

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
        add(PageKind::spec, u"Entrada con correo"_qs, PageStatus::design, u"Cuenta"_qs, 3);
        add(PageKind::decision, u"Sin contraseñas"_qs, PageStatus::accepted, u"Cuenta"_qs, 1);
        add(PageKind::doc, u"Cómo entrar"_qs, PageStatus::ready, u"Cuenta"_qs);
        add(PageKind::spec, u"Cobro mensual con una descripción larguísima"_qs, PageStatus::build, u"Pagos"_qs, 7);
        add(PageKind::spec, u"Modo oscuro"_qs, PageStatus::research);
        add(PageKind::doc, u"Pregunta · ¿Quién paga?"_qs, PageStatus::draft, AppState::researchArea);
        add(PageKind::changelog, u"Versión 1.2"_qs, PageStatus::draft);
        add(PageKind::changelog, u"Versión 1.1"_qs, PageStatus::published);
        add(PageKind::changelog, u"Versión 1.0"_qs, PageStatus::published);
        add(PageKind::doc, u"Notas sueltas"_qs, PageStatus::draft);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::StateFixture>();
        product = test::StateFixture::makeProduct(u"Alba"_qs);
        product.icon = QString();
        f->openStore({product, test::StateFixture::makeProduct(u"Bruma"_qs)});
        f->state.setSelectedProductID(product.id);
        f->state.setEmail(u"marta@ejemplo.es"_qs);
    }

    void cleanup() { f.reset(); }

    void railWithoutPagesOffersNoBoardAndNoAreas()
    {
        IconRail rail(f->state);
        QCOMPARE(names(rail.navigationButtons()), (QStringList{u"Resumen"_qs, u"Ideas"_qs, u"Research"_qs}));
        QVERIFY(!IconRailModel::showsAreasMenu(f->state));
        QVERIFY(rail.searchButton());
        QCOMPARE(rail.searchButton()->toolTip(), u"Buscar una página (Ctrl+K)"_qs);
    }

    void railAreasMenuAndSelection()
    {
        add(PageKind::doc, u"Entrevista"_qs, PageStatus::draft, AppState::researchArea);
        QCOMPARE(IconRailModel::areasMenu(f->state).size(), 1);
        QCOMPARE(IconRailModel::areasMenu(f->state).first().title, u"Aún no hay áreas"_qs);
        QVERIFY(!IconRailModel::areasMenu(f->state).first().screen);

        fill();
        IconRail rail(f->state);
        QCOMPARE(
            names(rail.navigationButtons()),
            (QStringList{u"Resumen"_qs, u"Ideas"_qs, u"Tablero"_qs, u"Research"_qs, u"Áreas"_qs, u"Versiones"_qs}));
        QStringList items;
        for (const auto &item : IconRailModel::areasMenu(f->state))
            items.append(item.title);
        QCOMPARE(items, (QStringList{u"Cuenta"_qs, u"Pagos"_qs, u"Sin área"_qs}));

        f->state.show(AppScreen::area(u"Pagos"_qs));
        QVERIFY(IconRailModel::areasMenuSelected(f->state));
        f->state.show(AppScreen::kind(PageKind::changelog));
        QVERIFY(IconRailModel::versionsButton(f->state)->selected);
        f->state.setSelectedPageID(f->state.versions().first().id);
        QVERIFY(!IconRailModel::versionsButton(f->state)->selected);
        for (const auto &button : IconRailModel::screenButtons(f->state))
            QVERIFY(!button.selected);
    }

    void accountMenuEntriesAndSettings()
    {
        QCOMPARE(AccountMenuModel::initials(u"marta@ejemplo.es"_qs), u"MA"_qs);
        QCOMPARE(AccountMenuModel::initials(u"m"_qs), u"M"_qs);
        AccountMenu account(f->state);
        QCOMPARE(account.button()->toolTip(), u"marta@ejemplo.es · sincronizar o cerrar sesión"_qs);
        QMenu *menu = account.buildMenu();
        QCOMPARE(actionTexts(menu),
                 (QStringList{u"marta@ejemplo.es"_qs, u"Sincronizar ahora"_qs, u"Ajustes de IA…"_qs,
                              u"Conecta Tavorn con tu IA…"_qs, u"Bienvenida a Tavorn"_qs, u"Avisos del escritorio"_qs,
                              u"Apariencia"_qs, u"Tamaño del texto"_qs, u"—"_qs, u"Cerrar sesión"_qs}));
        QVERIFY(!menu->actions().first()->isEnabled());

        QMenu *sizes = find(menu, u"Tamaño del texto"_qs)->menu();
        QCOMPARE(actionTexts(sizes), (QStringList{u"Normal"_qs, u"Grande"_qs, u"Muy grande"_qs}));
        QVERIFY(find(sizes, u"Grande"_qs)->isChecked());
        find(sizes, u"Muy grande"_qs)->trigger();
        QCOMPARE(f->defaults.string(u"textSize"_qs), u"extraLarge"_qs);

        f->defaults.setValue(u"appearance"_qs, u"sepia"_qs);
        QMenu *looks = find(account.buildMenu(), u"Apariencia"_qs)->menu();
        for (QAction *action : looks->actions())
            QVERIFY(!action->isChecked());

        find(account.buildMenu(), u"Ajustes de IA…"_qs)->trigger();
        QVERIFY(f->state.showingAISettings());
        find(account.buildMenu(), u"Bienvenida a Tavorn"_qs)->trigger();
        QVERIFY(f->state.showingWelcome());
    }

    // Switching to "Clara" from the menu: the next time it opens, it is light.
    void accountMenuFollowsTheAppearance()
    {
        UserDefaults &standard = UserDefaults::standard();
        standard.setValue(u"appearance"_qs, u"dark"_qs);
        // As a desktop's platform theme does when the style is set.
        QApplication::setPalette(ThemeApplier::palette(Appearance(Appearance::dark)), "QMenu");
        ThemeApplier theme;
        QWidget window;
        window.resize(300, 700);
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
        for (QAction *action : find(first, u"Apariencia"_qs)->menu()->actions()) {
            if (action->text() == u"Clara")
                light = action;
        }
        QVERIFY(light);
        light->trigger();
        first->hide();
        QCOMPARE(f->defaults.string(u"appearance"_qs), u"light"_qs);
        standard.setValue(u"appearance"_qs, u"light"_qs); // the application's state writes the standard defaults
        QMenu *menu = account->buildMenu();
        QCOMPARE(menu->palette().color(QPalette::Window), lightPalette.color(QPalette::Window));
        menu->popup(QPoint(20, 20));
        QTRY_VERIFY(menu->isVisible());
        const QImage picture = menu->grab().toImage();
        QVERIFY(picture.save(test::outputDir() + u"/account-menu-light.png"_qs));
        QVERIFY(picture.pixelColor(picture.width() / 2, picture.height() - 3).lightness() > 200);
        menu->hide();
        standard.remove(u"appearance"_qs);
    }

    void searchShortcutBelongsToTheFullSidebar()
    {
        QWidget window;
        auto *sidebar = new Sidebar(f->state, &window);
        sidebar->resize(240, 600);
        window.resize(240, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(f->state.showingSearch());
        f->state.setShowingSearch(false);
        sidebar->setFace(Sidebar::Face::rail);
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!f->state.showingSearch());
    }

    void sidebarFollowsTheStateAndKeepsWhatWasOpenedByHand()
    {
        fill();
        Sidebar sidebar(f->state);
        sidebar.resize(240, 700);
        QVERIFY(sidebar.expansion().expanded.isEmpty());
        const auto pages = f->state.areaPages(u"Cuenta"_qs);
        f->state.setSelectedPageID(pages.first().id);
        QTRY_VERIFY(sidebar.list()->findChildren<StyledButton *>().size() > 0);
        bool listed = false;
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
        const PageSummary open = f->state.areaPages(u"Cuenta"_qs).first();
        f->state.setSelectedPageID(open.id);
        Sidebar sidebar(f->state);
        sidebar.resize(240, 700);
        QWidget *list = sidebar.list();
        const QList<StyledButton *> railButtons = sidebar.rail()->navigationButtons();

        f->clock.advance(std::chrono::minutes(5));
        f->state.saveLocal(open.id, std::nullopt, u"Texto nuevo"_qs);
        f->state.setStatus(PageStatus::build, open.id);
        QCoreApplication::processEvents();
        QCOMPARE(sidebar.list(), list);
        QCOMPARE(sidebar.rail()->navigationButtons(), railButtons);
        StyledButton *row = nullptr;
        for (StyledButton *button : list->findChildren<StyledButton *>()) {
            if (button->accessibleName() == open.title)
                row = button;
        }
        QVERIFY(row);
        Q_EMIT row->customContextMenuRequested(QPoint(4, 4));
        auto *menu = row->findChild<QMenu *>();
        QVERIFY(menu);
        QStringList ticked;
        for (QAction *status : find(menu, u"Estado"_qs)->menu()->actions()) {
            if (status->isChecked())
                ticked.append(status->text());
        }
        QCOMPARE(ticked, QStringList{PageStatus(PageStatus::build).label()});
        menu->close();

        f->state.saveLocal(open.id, u"Entrada con enlace"_qs, std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(sidebar.list() != list);
        QCOMPARE(sidebar.rail()->navigationButtons(), railButtons);
        f->state.show(AppScreen::board());
        QCoreApplication::processEvents();
        QVERIFY(sidebar.rail()->navigationButtons() != railButtons);
    }

    void pictures_data() { test::appearanceRows(); }
    void pictures()
    {
        const test::PictureAppearance appearance;
        fill();
        f->state.setSelectedPageID(f->state.areaPages(u"Cuenta"_qs).first().id);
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
        sidebar->refresh();
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(pictureOf(window, Theme::color(Theme::window)), u"sidebar-full"_s));
        if (appearance.appearance() == Appearance::light) {
            // Texts inside buttons keep their own colour, not the button's.
            const QImage light = window.grab().toImage();
            int checked = 0;
            for (QLabel *label : sidebar->findChildren<QLabel *>()) {
                if (label->text() != u"Producto · 10 páginas"_qs || !label->isVisible())
                    continue;
                QCOMPARE(darkest(light, QRect(label->mapTo(&window, QPoint()), label->size())),
                         Theme::color(Theme::textFaint));
                ++checked;
            }
            QCOMPARE(checked, 1);
        }

        sidebar->setFace(Sidebar::Face::rail);
        window.resize(72, 720);
        sidebar->resize(72, 720);
        f->state.show(AppScreen::area(u"Cuenta"_qs));
        sidebar->refresh();
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(pictureOf(window, Theme::color(Theme::window)), u"sidebar-rail"_s));

        sidebar->setFace(Sidebar::Face::full);
        window.resize(260, 720);
        sidebar->resize(260, 720);
        QCoreApplication::processEvents();
        sidebar->switcher()->setOpen(true);
        Popover *panel = sidebar->switcher()->panel();
        QVERIFY(panel);
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(*panel, u"product-switcher"_s));
        sidebar->switcher()->setOpen(false);
    }
};

TAVORN_TEST_MAIN(SidebarViewsTest)
#include "tst_sidebarviews.moc"
