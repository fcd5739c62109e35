// The full sidebar with an open area of thousands of pages: it holds the
// widgets of the rows in view only, whatever the count, and a row scrolled
// to from far down is whole and answers real clicks, its tool tip and its
// right-click menu as every row does.
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"

#include "ui/style/StyledButton.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarPageList.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::centreShown;
using test::clickAt;
using test::missedAtCentre;
using test::rightClickAt;

namespace {

constexpr int pageCount = 3000;

// The page row of that title made now, if any.
StyledButton *pageRow(const SidebarPageList *list, const QString &title)
{
    for (const auto &[index, row] : list->madeRows()) {
        auto *button = qobject_cast<StyledButton *>(row);
        if (button && button->accessibleName() == title)
            return button;
    }
    return nullptr;
}

} // namespace

class LongSidebarTest : public QObject
{
    Q_OBJECT

    test::StateFixture f;
    Product product;
    QList<QUuid> ids;

private Q_SLOTS:
    void initTestCase()
    {
        product = f.openWithProduct(u"Tienda"_s);
        for (int n = 1; n <= pageCount; ++n) {
            LocalPage page = f.addPage(product.id, PageKind::spec, u"Página %1"_s.arg(n), std::nullopt, n);
            page.area = u"Catálogo"_s;
            f.state.store()->put(page);
            ids.append(page.id);
        }
        // Selecting a page of an area opens the area.
        f.state.setSelectedPageID(ids.first());
    }

    void rowsAreMadeForTheViewOnlyAndWorkFarDown()
    {
        QWidget window;
        auto *sidebar = new Sidebar(f.state, &window);
        window.resize(260, 640);
        sidebar->resize(260, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        sidebar->refresh();
        QCoreApplication::processEvents();

        auto *list = sidebar->list()->findChild<SidebarPageList *>();
        QVERIFY(list);
        QCOMPARE(list->pages().size(), pageCount);
        // A few screenfuls of rows, and the whole sidebar in the hundreds.
        QVERIFY2(list->madeRows().size() < 100, qPrintable(QString::number(list->madeRows().size())));
        QVERIFY(sidebar->findChildren<QWidget *>().size() < 800);
        QVERIFY(pageRow(list, u"Página 1"_s));

        // Far down the list: the row is there, whole and within reach.
        // The list's own scroll area: the hidden icon rail has one too.
        QScrollArea *scroll = nullptr;
        for (QScrollArea *each : sidebar->findChildren<QScrollArea *>()) {
            if (each->widget() && each->widget()->isAncestorOf(list))
                scroll = each;
        }
        QVERIFY(scroll);
        const int middle = 2000;
        const SidebarModel::PageRow far = list->pages().at(middle);
        const QString title = far.title;
        const int rowY = list->mapTo(scroll->widget(), QPoint(0, list->rowTop(middle))).y();
        scroll->verticalScrollBar()->setValue(rowY - 200);
        QCoreApplication::processEvents();
        StyledButton *row = pageRow(list, title);
        QVERIFY(row);
        QVERIFY(!pageRow(list, u"Página 1"_s));
        QVERIFY(list->madeRows().size() < 100);
        QVERIFY(centreShown(row, &window));
        QCOMPARE(missedAtCentre(row), QString());
        QVERIFY(!row->toolTip().isEmpty());
        QCOMPARE(test::unreachableButtons(&window), QStringList());

        // Its right-click menu, which keeps the row while open even when the
        // list scrolls away from it.
        rightClickAt(row);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = row->findChild<QMenu *>()) && menu->isVisible());
        QVERIFY(!menu->actions().isEmpty());
        const QPointer<StyledButton> kept(row);
        scroll->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        QVERIFY(kept);
        menu->close();
        scroll->verticalScrollBar()->setValue(rowY - 200);
        QCoreApplication::processEvents();

        // A real click opens the page.
        row = pageRow(list, title);
        QVERIFY(row);
        QVERIFY(clickAt(row));
        QTRY_COMPARE(f.state.selectedPageID(), std::optional<QUuid>(far.id));
    }
};

TAVORN_TEST_MAIN(LongSidebarTest)
#include "tst_longsidebar_xvfb.moc"
