/*
 * Checks the main window's frame: the sidebar's three modes and stored width, the handle that
 * drags between them, and the panel that swaps its content as the screen or the open page changes.
 * The first tests work on plain SidebarSettings and SidebarDrag values, without a window. The
 * later ones put a MainView, a ContentPanel or a ProductHome on a StateFixture's state, change
 * that state and look at what the widgets did. The fixture has to be made before the views, which
 * follow its state, and a stored sidebar setting has to be written before the window that is to
 * start with it.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "StateFixture.h"
#include "editor/PageEditorView.h"
#include "home/ProductHome.h"
#include "ui/style/PlaceholderView.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/window/ContentPanel.h"
#include "ui/window/MainView.h"
#include "ui/window/NewPageMenu.h"
#include "ui/window/SidebarHandle.h"
#include "ui/window/SidebarMode.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// A shown main window on the fixture's state.
struct Window
{
    // Shows the window without waiting for it to be exposed. Geometry can be compared right away;
    // a test that takes a picture waits by itself.
    explicit Window(StateFixture &f, QSize size = QSize(1000, 680)) : view(f.state)
    {
        view.resize(size);
        view.show();
    }
    // Hides the window first, so the view is no longer on screen while it is being destroyed.
    ~Window() { view.hide(); }
    MainView view;
};

// Turns the event loop until the slide ends, so that the widths and positions compared afterwards
// are those at rest.
void waitForSlide(const MainView &view)
{
    QTRY_VERIFY(!view.isSliding());
}

} // namespace

class MainViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The base is the width when the drag starts, whatever the mode becomes
    // on the way; the width is written only in the full band.
    void sidebarDrag_data()
    {
        // The results follow from w, the width at the start plus the translation: below 36 the
        // sidebar hides, from 36 to below 140 it is the rail, and from 140 it is full, held
        // between 200 and 420. Each translation counts from the start of the drag, not from the
        // step before.
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("translations");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<double>("expectedWidth");

        // w is 240 - 110 = 130, within the rail's band, so the stored 240 is left alone.
        QTest::newRow("full 240, 110 left: rail, width kept")
            << int(SidebarMode::full) << 240.0 << QList<double>{-110} << int(SidebarMode::icons) << 240.0;
        // A hidden sidebar starts from 0, so w is 150: enough for full, but raised to the least
        // full width, 200, which replaces the stored 240.
        QTest::newRow("hidden, 150 right: full at 200")
            << int(SidebarMode::hidden) << 240.0 << QList<double>{150} << int(SidebarMode::full) << 200.0;
        QTest::newRow("hidden, 500 right: full at 420")
            << int(SidebarMode::hidden) << 240.0 << QList<double>{500} << int(SidebarMode::full) << 420.0;
        // The first step gives 20 and hides the sidebar; the second gives 300 - 130 = 170, so full
        // at 200. Measured again from the hidden sidebar's 0, the second step would be -130 and
        // leave it hidden.
        QTest::newRow("full 300, through hidden and back to 170")
            << int(SidebarMode::full) << 300.0 << QList<double>{-280, -130} << int(SidebarMode::full) << 200.0;
        // The first step writes 300 - 60 = 240 as a full width. The second gives 100, the rail,
        // which keeps that 240 and not the 300 of the start.
        QTest::newRow("through the rail keeps the last full width")
            << int(SidebarMode::full) << 300.0 << QList<double>{-60, -200} << int(SidebarMode::icons) << 240.0;
        // The rail starts from the 72 it shows, not from the stored 260: w is 172, so full at 200.
        // From 260 it would be 360.
        QTest::newRow("rail, 100 right: full at 200")
            << int(SidebarMode::icons) << 260.0 << QList<double>{100} << int(SidebarMode::full) << 200.0;
        // This row and the next three stand on either side of the two limits: 35 and 36, then 139
        // and 140.
        QTest::newRow("w = 35 hides") << int(SidebarMode::full) << 240.0 << QList<double>{-205}
                                      << int(SidebarMode::hidden) << 240.0;
        QTest::newRow("w = 36 is the rail")
            << int(SidebarMode::full) << 240.0 << QList<double>{-204} << int(SidebarMode::icons) << 240.0;
        QTest::newRow("w = 139 is the rail")
            << int(SidebarMode::full) << 240.0 << QList<double>{-101} << int(SidebarMode::icons) << 240.0;
        QTest::newRow("w = 140 is full at 200")
            << int(SidebarMode::full) << 240.0 << QList<double>{-100} << int(SidebarMode::full) << 200.0;
        // Between 200 and 420 the width is neither rounded nor moved: 240 + 57.5 is 297.5.
        QTest::newRow("inside the band: exact")
            << int(SidebarMode::full) << 240.0 << QList<double>{57.5} << int(SidebarMode::full) << 297.5;
    }
    void sidebarDrag()
    {
        QFETCH(int, mode);
        QFETCH(double, width);
        QFETCH(QList<double>, translations);
        QFETCH(int, expectedMode);
        QFETCH(double, expectedWidth);

        SidebarSettings settings{SidebarMode::Value(mode), width};
        // Taken before the first change, because the shown width goes by the mode: 0 when hidden,
        // 72 for the rail, the stored width when full.
        const double base = settings.shownWidth();
        SidebarDrag drag;
        for (double translation : translations) {
            // Each result is the input of the next change, so the mode moves on during the drag
            // while base() has to stay the same.
            settings = drag.change(settings, translation);
            QCOMPARE(*drag.base(), base);
        }
        QCOMPARE(int(settings.mode), expectedMode);
        QCOMPARE(settings.width, expectedWidth);
        drag.end();
        QVERIFY(!drag.isActive());
    }

    // Both moves depend on the mode alone. Toggling the rail hides it and toggling again gives
    // full, so two toggles do not bring the rail back. A double click swaps full and rail, and
    // brings a hidden sidebar back as the rail.
    void toggleAndDoubleClick_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("toggled");
        QTest::addColumn<int>("doubleClicked");
        QTest::newRow("full") << int(SidebarMode::full) << int(SidebarMode::hidden) << int(SidebarMode::icons);
        QTest::newRow("icons") << int(SidebarMode::icons) << int(SidebarMode::hidden) << int(SidebarMode::full);
        QTest::newRow("hidden") << int(SidebarMode::hidden) << int(SidebarMode::full) << int(SidebarMode::icons);
    }
    void toggleAndDoubleClick()
    {
        QFETCH(int, mode);
        QFETCH(int, toggled);
        QFETCH(int, doubleClicked);
        const SidebarMode m = SidebarMode::Value(mode);
        QCOMPARE(int(m.toggled()), toggled);
        QCOMPARE(int(m.doubleClicked()), doubleClicked);
    }

    void storedSettingsAreReadLeniently()
    {
        StateFixture f;
        // With nothing stored, the sidebar is full and 240 wide.
        QCOMPARE(SidebarSettings::load(f.defaults), (SidebarSettings{SidebarMode::full, 240}));
        f.defaults.setValue(SidebarSettings::modeKey, u"Icons"_s);
        f.defaults.setValue(SidebarSettings::widthKey, 150.0);
        // An unknown mode is full; a stored width is used as it is, even
        // outside the drag's range.
        QCOMPARE(SidebarSettings::load(f.defaults), (SidebarSettings{SidebarMode::full, 150}));
        // The exact lower-case name is what makes it the rail; the capital in the value before
        // made it unknown.
        f.defaults.setValue(SidebarSettings::modeKey, u"icons"_s);
        QCOMPARE(SidebarSettings::load(f.defaults).mode, SidebarMode::icons);
    }

    // Dragging the real handle of a 240-point sidebar 110 points left gives
    // the rail and keeps 240 stored; two toggles later it is full at 240
    // again, and a new window reads the same back.
    void handleDragToggleAndRestart()
    {
        StateFixture f;
        f.openWithProduct();
        {
            // The block destroys this window before the next one is made, so the second starts
            // from what was left stored, as after a restart.
            Window w(f);
            QCOMPARE(w.view.shownSidebarWidth(), 240);
            SidebarHandle *handle = w.view.sidebarHandle();
            // The handle straddles the sidebar's edge: its middle, not its left side, lies at 240.
            QCOMPARE(handle->x() + handle->width() / 2, 240);

            const QPoint start = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, start);
            // A move during a drag names no button of its own but reports the left one as held.
            // The same point is given in the handle's coordinates and in the screen's, so the two
            // agree.
            QMouseEvent move(QEvent::MouseMove, QPointF(start) - QPointF(110, 0),
                             handle->mapToGlobal(QPointF(start) - QPointF(110, 0)), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(handle, &move);
            QVERIFY(handle->isDragging());
            QTest::mouseRelease(handle, Qt::LeftButton, {}, start - QPoint(110, 0));
            QVERIFY(!handle->isDragging());

            // 240 - 110 = 130 falls in the rail's band, so 72 is shown while 240 stays stored for
            // the way back to full.
            QCOMPARE(w.view.sidebarMode(), SidebarMode::icons);
            QCOMPARE(w.view.shownSidebarWidth(), 72);
            QCOMPARE(f.defaults.string(SidebarSettings::modeKey), u"icons"_s);
            QCOMPARE(f.defaults.number(SidebarSettings::widthKey), 240.0);

            // From the rail, the first toggle hides the sidebar and the second makes it full at
            // the stored 240. Each slide is waited for before the next step.
            w.view.toggleSidebar();
            waitForSlide(w.view);
            QCOMPARE(w.view.sidebarMode(), SidebarMode::hidden);
            QCOMPARE(w.view.shownSidebarWidth(), 0);
            w.view.toggleSidebar();
            waitForSlide(w.view);
            QCOMPARE(w.view.sidebarMode(), SidebarMode::full);
            QCOMPARE(w.view.shownSidebarWidth(), 240);

            // Leaves the rail and the width of 240 stored for the second window to find.
            w.view.sidebarHandleDoubleClicked();
            waitForSlide(w.view);
            QCOMPARE(w.view.shownSidebarWidth(), 72);
        }
        Window again(f);
        QCOMPARE(again.view.sidebarMode(), SidebarMode::icons);
        QCOMPARE(again.view.sidebarWidth(), 240.0);
    }

    // Hidden: the panel sits 8 points from the leading edge and 30 lower,
    // with the handle over its leading edge; the double click shows the rail.
    void hiddenLayoutAndDoubleClick()
    {
        StateFixture f;
        f.openWithProduct();
        // Written before the window is made, so that it starts out hidden, with no slide to wait
        // for.
        f.defaults.setValue(SidebarSettings::modeKey, u"hidden"_s);
        Window w(f);
        ContentPanel *panel = w.view.contentPanel();
        QCOMPARE(panel->geometry().topLeft(), QPoint(8, 30));
        // QRect::right() is the last column inside the rectangle, hence the extra 1: in a window
        // 1000 wide, a margin of 8 puts it at 991.
        QCOMPARE(panel->geometry().right(), w.view.width() - 1 - 8);
        QCOMPARE(w.view.sidebarHandle()->x() + SidebarHandle::stripWidth / 2, 8);
        // The tool tip carries the shortcut as well, the accessible name the action alone.
        QCOMPARE(panel->toggleButton()->toolTip(), u"Mostrar la barra lateral (Ctrl+Alt+S)"_s);
        QCOMPARE(panel->toggleButton()->accessibleName(), u"Mostrar la barra lateral"_s);

        // The slide has begun by the time the double click returns; the mode and the position are
        // compared after it ends.
        QTest::mouseDClick(w.view.sidebarHandle(), Qt::LeftButton);
        QVERIFY(w.view.isSliding());
        waitForSlide(w.view);
        QCOMPARE(w.view.sidebarMode(), SidebarMode::icons);
        // Beside the rail the panel starts where the rail's 72 end, and its top rises from 30 to
        // 8.
        QCOMPARE(panel->geometry().topLeft(), QPoint(72, 8));
        QCOMPARE(panel->toggleButton()->toolTip(),
                 u"Ocultar la barra lateral (Ctrl+Alt+S). Arrastra su borde para estrecharla hasta "
                 "dejar solo iconos."_s);

        // From the rail the button hides the sidebar. Making it full again is what a double click
        // on the handle does.
        QTest::mouseClick(panel->toggleButton(), Qt::LeftButton);
        waitForSlide(w.view);
        QCOMPARE(w.view.sidebarMode(), SidebarMode::hidden);
    }

    // Another area rebuilds the list, another kind keeps it; a page gets its
    // own editor.
    void contentRebuiltByKey_data()
    {
        QTest::addColumn<AppScreen>("from");
        QTest::addColumn<AppScreen>("to");
        // Tells whether the view must be another object after the change, not merely show
        // something else.
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("area to area") << AppScreen::area(u"Pagos"_s) << AppScreen::area(u"Cuenta"_s) << true;
        QTest::newRow("same area") << AppScreen::area(u"Pagos"_s) << AppScreen::area(u"Pagos"_s) << false;
        QTest::newRow("kind to kind") << AppScreen::kind(PageKind::spec) << AppScreen::kind(PageKind::decision)
                                      << false;
        QTest::newRow("service to service")
            << AppScreen::service(Service::github) << AppScreen::service(Service::vercel) << true;
        QTest::newRow("design files") << AppScreen::design(u"a"_s) << AppScreen::design(u"b"_s) << true;
        // createUuid() gives a new id each time, so the two screens differ in their question
        // alone.
        QTest::newRow("questions") << AppScreen::researchQuestion(QUuid::createUuid())
                                   << AppScreen::researchQuestion(QUuid::createUuid()) << true;
        QTest::newRow("workshops") << AppScreen::workshop(QUuid::createUuid())
                                   << AppScreen::workshop(QUuid::createUuid()) << true;
        QTest::newRow("area to no area") << AppScreen::area(u"Pagos"_s) << AppScreen::noArea() << true;
        QTest::newRow("board to ideas") << AppScreen::board() << AppScreen::ideas() << true;
    }
    void contentRebuiltByKey()
    {
        QFETCH(AppScreen, from);
        QFETCH(AppScreen, to);
        QFETCH(bool, rebuilt);
        StateFixture f;
        f.openWithProduct();
        f.state.setScreen(from);
        ContentPanel panel(f.state);
        // A QPointer turns null when its widget is deleted, which tells a replaced view that is
        // gone from one that was kept.
        const QPointer<QWidget> before = panel.content();
        f.state.setScreen(to);
        // A replaced view goes on the next turn of the event loop.
        QCOMPARE(panel.content() != before, rebuilt);
        // A kept view passes at the first look; for a replaced one, the wait gives the deferred
        // deletion its turn.
        QTRY_COMPARE(before.isNull(), rebuilt);
        QVERIFY(panel.content());
    }

    // Takes one panel from a list to a first page, to a second and back to no page. Opening a page
    // and moving to another must each delete the widget shown before, while a change of screen
    // under an open page must leave the editor as it is.
    void openPageGetsItsOwnEditor()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage one = f.addPage(p.id, PageKind::spec, u"Uno"_s);
        const LocalPage two = f.addPage(p.id, PageKind::spec, u"Dos"_s);
        f.state.setScreen(AppScreen::kind(PageKind::spec));
        ContentPanel panel(f.state);
        const QPointer<QWidget> list = panel.content();
        f.state.setSelectedPageID(one.id);
        QTRY_VERIFY(list.isNull());
        const QPointer<QWidget> first = panel.content();
        const auto *editor = qobject_cast<PageEditorView *>(first.data());
        QVERIFY(editor);
        QCOMPARE(editor->pageID(), one.id);
        f.state.setScreen(AppScreen::board()); // ignored while a page is open
        QCOMPARE(panel.content(), first.data());
        f.state.setSelectedPageID(two.id);
        QTRY_VERIFY(first.isNull());
        f.state.setSelectedPageID(std::nullopt);
        // The board was set while a page was open and did not show then, but it was remembered: it
        // appears once no page is selected.
        QCOMPARE(panel.shown().screen, AppScreen::board());
    }

    // Only the home of a product without pages lacks a title bar: its
    // content starts 30 points down.
    // A rename in the product's settings shows in the centre at once, with
    // and without pages.
    void homeHeadingFollowsARename()
    {
        StateFixture f;
        ThemeApplier theme;
        Product product = f.openWithProduct(u"Alfa"_s);
        ProductHome home(f.state);
        // The name may be a label's text or a placeholder's title, so both kinds of widget are
        // searched.
        const auto shows = [&home](const QString &name) {
            for (const QLabel *label : home.findChildren<QLabel *>()) {
                if (label->text() == name)
                    return true;
            }
            for (const PlaceholderView *placeholder : home.findChildren<PlaceholderView *>()) {
                if (placeholder->title() == name)
                    return true;
            }
            return false;
        };
        // Beta is checked without pages. The page added at the end of that round makes the Gamma
        // round the one with pages.
        for (const QString &name : {u"Beta"_s, u"Gamma"_s}) {
            product.name = name;
            // The product keeps its id, so this is a rename and not another product. The check
            // follows without a turn of the event loop, so the heading must change within this
            // call.
            f.state.store()->setProducts({product});
            QVERIFY(shows(name));
            f.addPage(product.id, PageKind::doc, u"Notas"_s);
        }
    }

    // The padding must follow the pages as well as the screen. With the home shown throughout, it
    // drops from 30 to 0 when a page is added and is 30 again once that page is deleted.
    void topPaddingOfScreensWithoutHeader()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        ContentPanel panel(f.state);
        QCOMPARE(panel.topPadding(), 30);
        f.state.setScreen(AppScreen::ideas());
        QCOMPARE(panel.topPadding(), 0);
        f.state.setScreen(AppScreen::home());
        const LocalPage page = f.addPage(p.id, PageKind::doc, u"Guía"_s);
        QCOMPARE(panel.topPadding(), 0);
        f.state.deletePage(page.id);
        QCOMPARE(panel.topPadding(), 30);
        f.state.createPage(PageKind::spec);
        QCOMPARE(panel.topPadding(), 0); // the page is open
    }

    // The panel's border and corners, painted whole or again in parts (a
    // scroll bar's strip running into a corner, a row under the top edge, a
    // corner alone), are one rounded rectangle drawn whole.
    void panelOutlineInParts()
    {
        StateFixture f;
        f.openWithProduct();
        ContentPanel panel(f.state);
        panel.resize(300, 200);
        const QColor backdrop = Theme::color(Theme::window);
        // Filled with the window's colour, because a rounded rectangle leaves the tips of the
        // corners unpainted and blends its curved edge with what lies behind.
        auto blank = [&] {
            QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(backdrop);
            return image;
        };
        QImage whole = blank();
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Theme::color(Theme::border), 1));
            painter.setBrush(Theme::color(Theme::panel));
            // A pen one point wide is centred on its path, so moving in by half a point puts the
            // border exactly on the outermost pixels: from 0.5 to 299.5 across a panel 300 wide.
            painter.drawRoundedRect(QRectF(panel.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        }
        // The second part covers y 40 to 199 and so runs into the bottom right corner. The last
        // joins two separate strips, whose bounding rectangle also holds pixels of neither.
        const QList<QRegion> parts{
            QRegion(panel.rect()),
            QRegion(287, 40, 12, 160),
            QRegion(0, 0, 300, 47),
            QRegion(288, 188, 12, 12),
            QRegion(0, 60, 30, 20) + QRegion(270, 100, 30, 20),
        };
        for (const QRegion &part : parts) {
            // Each part starts on a fresh image, so that what one part painted cannot fill a gap
            // left by another.
            QImage painted = blank();
            // render() places the region's top left at the given offset. With the region's own
            // position as the offset, the panel's coordinates hold in the image, and pixel 290,190
            // is the same point in both. The empty flags leave out the children and the window
            // background, so only the panel's own painting is compared.
            panel.render(&painted, part.boundingRect().topLeft(), part, {});
            // Goes through the region's own rectangles, since the space between the two strips of
            // the last part is not painted. QRect's bottom and right are inclusive, hence the <=
            // in both loops.
            for (const QRect &rect : part) {
                for (int y = rect.top(); y <= rect.bottom(); ++y) {
                    for (int x = rect.left(); x <= rect.right(); ++x) {
                        // Exact equality, blended pixels of the corners included.
                        if (painted.pixel(x, y) != whole.pixel(x, y))
                            QFAIL(qPrintable(u"pixel %1,%2 of %3,%4 %5×%6"_s.arg(x)
                                                 .arg(y)
                                                 .arg(part.boundingRect().x())
                                                 .arg(part.boundingRect().y())
                                                 .arg(part.boundingRect().width())
                                                 .arg(part.boundingRect().height())));
                    }
                }
            }
        }
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withPages");
        QTest::addColumn<bool>("newPageMenu");
        QTest::newRow("dark, empty product") << u"dark"_s << u"full"_s << false << false;
        QTest::newRow("light, empty product") << u"light"_s << u"full"_s << false << false;
        QTest::newRow("dark, rail, area") << u"dark"_s << u"icons"_s << true << false;
        QTest::newRow("light, hidden, area") << u"light"_s << u"hidden"_s << true << false;
        QTest::newRow("dark, new-page menu") << u"dark"_s << u"full"_s << true << true;
    }
    void pictures()
    {
        QFETCH(QString, mode);
        QFETCH(bool, withPages);
        QFETCH(bool, newPageMenu);
        // Made before the fixture and the window, and so destroyed after them.
        const PictureAppearance appearance;
        StateFixture f;
        const Product p = f.openWithProduct(u"Mapa de ruta"_s);
        if (withPages) {
            for (const auto &[kind, title, area] :
                 QList<std::tuple<PageKind, QString, QString>>{{PageKind::spec, u"Pagos con tarjeta"_s, u"Pagos"_s},
                                                               {PageKind::decision, u"Proveedor"_s, u"Pagos"_s},
                                                               {PageKind::doc, u"Exportar"_s, u"Exportación"_s}}) {
                // The area is set on this local copy, which has to be put back for the store to
                // know of it.
                LocalPage page = f.addPage(p.id, kind, title);
                page.area = area;
                f.state.store()->put(page);
            }
            f.state.setScreen(AppScreen::area(u"Pagos"_s));
            f.state.setSyncStatus(SyncStatus::offline());
        }
        f.defaults.setValue(SidebarSettings::modeKey, mode);
        Window w(f, QSize(1100, 720));
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        if (newPageMenu) {
            // The window may hold more than one of these menus, so the one on screen is looked
            // for.
            NewPageMenu *menu = nullptr;
            for (NewPageMenu *shown : w.view.findChildren<NewPageMenu *>()) {
                if (shown->isVisible())
                    menu = shown;
            }
            menu->setOpen(true);
            QVERIFY(menu->isOpen());
            // A popover reaching past the window's edge would be cut off in the picture.
            QVERIFY(w.view.rect().contains(menu->popover()->geometry()));
        }
        // The menu row is full like the first row, so a suffix keeps their pictures apart:
        // mainwindow-full-newpage and mainwindow-full.
        QVERIFY(appearance.save(w.view, u"mainwindow-"_s + mode + (newPageMenu ? u"-newpage"_s : QString())));
    }
};

TAVORN_TEST_MAIN(MainViewTest)
#include "tst_mainview.moc"
