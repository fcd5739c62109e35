/*
 * Checks the page palette from the bare search up to the main window. Static searches over a fixed
 * set of pages pin down matching and order, then one model is driven step by step to test its
 * narrowing and highlight. Above that, a real palette widget gets key presses and clicks, and its
 * callbacks record what was chosen or cancelled. The last behaviour test goes through the main
 * window and the sheet state shared with it. Pages get a new random id at each build, so most
 * comparisons are made by title, and widget tests that depend on focus or layout first wait for
 * the window.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "StateFixture.h"
#include "app/SheetRequests.h"
#include "pages/PageSearch.h"
#include "pages/PageSearchModel.h"
#include "platform/UserDefaults.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/window/MainView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimeZone>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// A fixed instant in UTC, so edit times do not depend on the day or the time zone of the run.
// Tests rely on the distances between pages, not on this moment itself.
const QDateTime base = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Builds a page with just the fields the search and its rows need here. A larger `minutesAgo`
// means an older page: 3 gives 11:57, 5 gives 11:55. No number means the page has no code to be
// found by.
PageSummary summary(const QString &title, PageKind kind, std::optional<int> number, std::optional<QString> area,
                    int minutesAgo)
{
    PageSummary page;
    page.id = QUuid::createUuid();
    page.title = title;
    page.kind = kind;
    page.status = kind.initialStatus();
    page.number = number;
    page.area = std::move(area);
    page.editedAt = base.addSecs(-60 * minutesAgo);
    return page;
}

// Given out of edit order on purpose; two pages share one edit time, given
// "Empate uno" first.
QList<PageSummary> fixturePages()
{
    // The pages are chosen as near misses of each other: "Café" and "cafe", numbers 7 and 70,
    // "Pagos" once as a title and once as an area. One title spells its ñ as n plus a combining
    // tilde. Changing a title, number or minute shifts the expectations of several tests below.
    return {
        summary(u"Café para el equipo"_s, PageKind::decision, 3, u"Oficina"_s, 3),
        summary(u"Pagos con tarjeta"_s, PageKind::spec, 7, u"Cobros"_s, 1),
        summary(u"Notas de la 2.0"_s, PageKind::changelog, std::nullopt, u"Pagos"_s, 4),
        summary(u"Página de inicio"_s, PageKind::doc, 12, std::nullopt, 2),
        summary(u"Registro"_s, PageKind::spec, 70, std::nullopt, 5),
        summary(u"cafe sin acento"_s, PageKind::doc, std::nullopt, std::nullopt, 6),
        summary(u"Disen\u0303o del panel"_s, PageKind::spec, std::nullopt, std::nullopt, 7),
        summary(u"Empate uno"_s, PageKind::doc, std::nullopt, std::nullopt, 8),
        summary(u"Empate dos"_s, PageKind::doc, std::nullopt, std::nullopt, 8),
    };
}

// The palette as a shown window of its own, with what its actions were called with.
struct Palette
{
    // Both callbacks capture `this`, so a palette has to stay where it was built and must not be
    // copied or moved.
    explicit Palette(QList<PageSummary> pages = fixturePages())
        : search(
            u"Ir a una página"_s, std::move(pages), [this](const PageSummary &page) { chosen.append(page); },
            [this] { ++cancelled; })
    {
        search.show();
        QApplication::setActiveWindow(&search);
    }

    // Keys go to the text field, not to the list, because that is where the focus stays while the
    // user moves the highlight.
    void key(Qt::Key key) { QTest::keyClick(search.field(), key); }

    // Declared before `search`, as is the counter: members are built in this order and destroyed
    // in reverse, so what the callbacks write to exists for as long as the widget does.
    QList<PageSummary> chosen;
    int cancelled = 0;
    PageSearch search;
};

} // namespace

class PageSearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, so no stored setting carries
    // over to the next one.
    void cleanup() { UserDefaults::standard().clear(); }

    void matchingAndOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Fixture pages by minutes since their edit: 1, 2, 3, 4, 5, 6, 7, then the two at 8 in the
        // order they were given.
        const QStringList everything = {u"Pagos con tarjeta"_s,      u"Página de inicio"_s, u"Café para el equipo"_s,
                                        u"Notas de la 2.0"_s,        u"Registro"_s,         u"cafe sin acento"_s,
                                        u"Disen\u0303o del panel"_s, u"Empate uno"_s,       u"Empate dos"_s};
        QTest::newRow("empty: everything, newest first, ties as given") << QString() << everything;
        QTest::newRow("spaces and tabs only count as empty") << u"  \t "_s << everything;
        // The first hit comes from a title edited 1 minute ago, the second from an area on a page
        // edited 4 minutes ago. Edit time alone sets the order; a title hit gets no preference.
        QTest::newRow("title or area, newest first")
            << u"pagos"_s << QStringList{u"Pagos con tarjeta"_s, u"Notas de la 2.0"_s};
        QTest::newRow("letter case ignored") << u"PAGOS"_s << QStringList{u"Pagos con tarjeta"_s, u"Notas de la 2.0"_s};
        QTest::newRow("trimmed of spaces and tabs")
            << u" \tpagos  "_s << QStringList{u"Pagos con tarjeta"_s, u"Notas de la 2.0"_s};
        // This row and the next hold the two halves of one rule: accents count in both directions,
        // so neither spelling of the word finds the other.
        QTest::newRow("an accent typed finds only the accented word")
            << u"café"_s << QStringList{u"Café para el equipo"_s};
        QTest::newRow("no accent typed misses the accented word") << u"cafe"_s << QStringList{u"cafe sin acento"_s};
        QTest::newRow("accented capitals") << u"PÁGINA"_s << QStringList{u"Página de inicio"_s};
        QTest::newRow("unaccented misses the accented capital") << u"pagina"_s << QStringList{};
        // The query has ñ as one character, the title as two. They must compare equal even though
        // accents count, so stripping the marks would be no way to get this row to pass.
        QTest::newRow("composed query finds a decomposed title")
            << u"diseño"_s << QStringList{u"Disen\u0303o del panel"_s};
        QTest::newRow("kind label: every page of the kind")
            << u"guía de ayuda"_s
            << QStringList{u"Página de inicio"_s, u"cafe sin acento"_s, u"Empate uno"_s, u"Empate dos"_s};
        // No title or area contains these letters. The hits are the decision and the changelog,
        // found through the labels of their kinds.
        QTest::newRow("part of kind labels")
            << u"sión"_s << QStringList{u"Café para el equipo"_s, u"Notas de la 2.0"_s};
        // Number 70 must stay out although its code starts with the same characters: codes match
        // whole, unlike titles, areas and labels, where a part is enough.
        QTest::newRow("code in lower case") << u"s-7"_s << QStringList{u"Pagos con tarjeta"_s};
        QTest::newRow("whole code only") << u"S-70"_s << QStringList{u"Registro"_s};
        // The guide with number 12 is the near miss here. The next row does the same for decision
        // 3, whose code is written without padding.
        QTest::newRow("code missing its last digit") << u"G-1"_s << QStringList{};
        QTest::newRow("code with a leading zero") << u"D-03"_s << QStringList{};
        QTest::newRow("area alone") << u"oficina"_s << QStringList{u"Café para el equipo"_s};
        QTest::newRow("ties keep the given order") << u"empate"_s << QStringList{u"Empate uno"_s, u"Empate dos"_s};
        QTest::newRow("nothing") << u"xyz"_s << QStringList{};
    }
    void matchingAndOrder()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(titles(PageSearchModel::results(fixturePages(), query)), expected);
    }

    // The model narrows the last results as letters are typed; after every
    // step it holds what a search from scratch finds.
    void typedStepsMatchASearchFromScratch_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("typed letter by letter") << QStringList{u"p"_s, u"pa"_s, u"pag"_s, u"pago"_s, u"pagos"_s};
        // The hard case for narrowing: "s-7" leaves just page 7, and "s-70" must then find page
        // 70, which is not among those results. A longer query can therefore match pages that the
        // shorter one did not.
        QTest::newRow("a code grows a digit") << QStringList{u"s"_s, u"s-"_s, u"s-7"_s, u"s-70"_s};
        // Deleting widens the search again, so the earlier, smaller result cannot be the starting
        // point.
        QTest::newRow("a letter deleted") << QStringList{u"pa"_s, u"pag"_s, u"pa"_s, u"p"_s};
        // The last step has the same length as the one before but is no continuation of it: the
        // accented page must go and the unaccented one come back.
        QTest::newRow("an accent taken back") << QStringList{u"caf"_s, u"café"_s, u"cafe"_s};
        QTest::newRow("a kind label") << QStringList{u"si"_s, u"sió"_s, u"sión"_s};
        // Covers blanks that come and go around the text, and an empty query in the middle, which
        // brings back the full list before the next letter narrows it.
        QTest::newRow("spaces around") << QStringList{u" em"_s, u" emp "_s, u"empate"_s, u""_s, u"e"_s};
    }
    void typedStepsMatchASearchFromScratch()
    {
        QFETCH(QStringList, steps);
        // One model lives through all the steps, so a result wrongly carried over from an earlier
        // query shows up in a later comparison.
        PageSearchModel model(fixturePages());
        for (const QString &step : steps) {
            model.setQuery(step);
            // Titles are compared because each call to `fixturePages()` makes new ids, and the
            // same page would differ between the two lists.
            QCOMPARE(titles(model.results()), titles(PageSearchModel::results(fixturePages(), step)));
        }
    }

    // Without a query only the 30 edited last; any query reaches every page.
    void recentLimit()
    {
        QList<PageSummary> pages;
        // Page i was edited i minutes ago, so the 30 most recent are numbers 0 to 29.
        for (int i = 0; i < 45; ++i)
            pages.append(summary(u"Página %1"_s.arg(i), PageKind::doc, std::nullopt, std::nullopt, i));
        const QList<PageSummary> recent = PageSearchModel::results(pages, QString());
        QCOMPARE(recent.size(), 30);
        QCOMPARE(recent.first().title, u"Página 0"_s);
        QCOMPARE(recent.last().title, u"Página 29"_s);
        // Number 44 is the oldest page, well outside the recent 30. It is found only if the limit
        // is left out once there is a query, not applied before matching.
        QCOMPARE(titles(PageSearchModel::results(pages, u"página 44"_s)), QStringList{u"Página 44"_s});
        QCOMPARE(PageSearchModel::results(pages, u"página"_s).size(), 45);
        QVERIFY(PageSearchModel::results({}, QString()).isEmpty());
    }

    // Keys: D down, U up, T typing "a" (which matches every fixture page but
    // one); the highlight after each step.
    void selectionKeys_data()
    {
        QTest::addColumn<QList<PageSummary>>("pages");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("selections");
        // Sorted by edit these are "Pagos con tarjeta", "Café para el equipo" and "Notas de la
        // 2.0", at indexes 0 to 2.
        const QList<PageSummary> three = fixturePages().mid(0, 3);
        QTest::newRow("down through and past the end") << three << u"DDDD"_s << QList<int>{1, 2, 2, 2};
        QTest::newRow("up at the first stays") << three << u"UDUU"_s << QList<int>{0, 1, 0, 0};
        // All three titles contain an "a", so index 2 would still be valid after typing. The
        // return to 0 comes from the changed query, not from a shorter list.
        QTest::newRow("typing highlights the first again") << three << u"DDT"_s << QList<int>{1, 2, 0};
        QTest::newRow("no pages: down keeps 0") << QList<PageSummary>{} << u"DDU"_s << QList<int>{0, 0, 0};
    }
    void selectionKeys()
    {
        QFETCH(QList<PageSummary>, pages);
        QFETCH(QString, keys);
        QFETCH(QList<int>, selections);
        PageSearchModel model(pages);
        QList<int> seen;
        for (const QChar key : keys) {
            if (key == u'D')
                model.moveDown();
            else if (key == u'U')
                model.moveUp();
            else
                model.setQuery(model.query() + u"a"_s);
            seen.append(model.selection());
        }
        QCOMPARE(seen, selections);
        // With no pages the selection still reads 0, so the index alone does not say that
        // something is highlighted; `chosen()` does.
        QCOMPARE(model.chosen().has_value(), !pages.isEmpty());
    }

    // Arrows move the highlight and Return opens it, with the focus kept in
    // the field; Return without results does nothing.
    void keyboardInTheField()
    {
        Palette p;
        // Focus is given only in an active window, so the focus checks below have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&p.search));
        QCOMPARE(QApplication::focusWidget(), p.search.field());
        p.key(Qt::Key_Down);
        p.key(Qt::Key_Down);
        p.key(Qt::Key_Up);
        QCOMPARE(p.search.model().selection(), 1);
        QCOMPARE(QApplication::focusWidget(), p.search.field());
        p.key(Qt::Key_Return);
        // Down, down, up leads from 0 over 1 and 2 back to 1, the page edited second to last.
        QCOMPARE(titles(p.chosen), QStringList{u"Página de inicio"_s});

        // The palette is still open after Return: it reports the choice and leaves closing to its
        // owner, here a callback that just records.
        QTest::keyClicks(p.search.field(), u"zzz"_s);
        QVERIFY(p.search.results().isEmpty());
        QVERIFY(p.search.emptyLabel()->isVisible() && !p.search.resultsView()->isVisible());
        QCOMPARE(p.search.emptyLabel()->text(), u"Ninguna página con ese título."_s);
        p.key(Qt::Key_Return);
        p.key(Qt::Key_Enter);
        // The one choice is still that of the first Return. Neither of the two keys on an empty
        // list added another or counted as a cancel.
        QCOMPARE(p.chosen.size(), 1);
        QCOMPARE(p.cancelled, 0);
    }

    void escapeAndTheCancelLinkCancel()
    {
        Palette p;
        p.key(Qt::Key_Escape);
        QCOMPARE(p.cancelled, 1);
        QTest::mouseClick(p.search.cancelButton(), Qt::LeftButton);
        QCOMPARE(p.cancelled, 2);
        QVERIFY(p.chosen.isEmpty());
    }

    void clickingARowChoosesItWhateverIsHighlighted()
    {
        Palette p;
        QListView *view = p.search.resultsView();
        QVERIFY(QTest::qWaitForWindowExposed(&p.search));
        // Row positions exist once the view is laid out, hence the wait above. The rectangle is in
        // viewport coordinates, so the click goes to the viewport and not to the view.
        const QRect third = view->visualRect(view->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(titles(p.chosen), QStringList{u"Café para el equipo"_s});
        // The click reports its own row, index 2, without moving the highlight there first.
        QCOMPARE(p.search.model().selection(), 0);
    }

    // Fewer pages after a sync: the highlight keeps its index, past the end
    // nothing is highlighted and Return does nothing until an arrow brings it back.
    void pagesShrinkWhileOpen()
    {
        Palette p;
        for (int i = 0; i < 4; ++i)
            p.key(Qt::Key_Down);
        // The two pages left are sorted as "Pagos con tarjeta", then "Café para el equipo", so
        // index 4 now points past the end.
        p.search.setPages(fixturePages().mid(0, 2));
        QCOMPARE(p.search.model().selection(), 4);
        QVERIFY(!p.search.model().hasSelection());
        p.key(Qt::Key_Return);
        QVERIFY(p.chosen.isEmpty());
        // Down from 4 lands on the last valid index, 1, instead of counting on to 5.
        p.key(Qt::Key_Down);
        QCOMPARE(p.search.model().selection(), 1);
        p.key(Qt::Key_Return);
        QCOMPARE(titles(p.chosen), QStringList{u"Café para el equipo"_s});
    }

    // The highlighted row scrolls into view as the arrows move it.
    void highlightScrollsIntoView()
    {
        QList<PageSummary> pages;
        // Thirty pages are as many as an empty query shows, so row 20 exists without typing
        // anything.
        for (int i = 0; i < 30; ++i)
            pages.append(summary(u"Página %1"_s.arg(i), PageKind::doc, std::nullopt, std::nullopt, i));
        Palette p(pages);
        QVERIFY(QTest::qWaitForWindowExposed(&p.search));
        QListView *view = p.search.resultsView();
        for (int i = 0; i < 20; ++i)
            p.key(Qt::Key_Down);
        const QRect row = view->visualRect(view->model()->index(20, 0));
        QVERIFY(view->viewport()->rect().contains(row));
        // The list scrolls inside a window of constant size; thirty rows must not make it grow.
        QCOMPARE(p.search.size(), QSize(560, 404));
    }

    // The rows' drawings are kept for the next keystroke: a page renamed
    // while the palette is open is drawn with its new title, and drawn as
    // before once it has its old title back.
    void rowsAreDrawnAsTheirPagesAreNow()
    {
        // Built once and reused, since a second call would give new ids and the palette would see
        // other pages instead of renamed ones.
        const QList<PageSummary> pages = fixturePages();
        Palette p(pages);
        QListView *view = p.search.resultsView();
        QVERIFY(QTest::qWaitForWindowExposed(&p.search));
        // The list lays its rows out again a turn after the pages change.
        const auto shown = [view] {
            QCoreApplication::processEvents();
            return view->grab().toImage();
        };
        const QImage before = shown();
        QList<PageSummary> renamed = pages;
        // Id and edit time stay the same and just the title changes, so a drawing looked up by
        // those two alone would show the old text.
        renamed[1].title = u"Cobros con tarjeta"_s;
        p.search.setPages(renamed);
        // A new palette has no earlier drawings of its own rows, which makes its picture the
        // reference for the renamed list.
        Palette fresh(renamed);
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.search));
        const QImage renamedAnew = fresh.search.resultsView()->grab().toImage();
        // Proves that the rename is visible at all; otherwise the next comparison would pass with
        // stale rows too.
        QVERIFY(renamedAnew != before);
        QCOMPARE(shown(), renamedAnew);
        p.search.setPages(pages);
        QCOMPARE(shown(), before);
    }

    // Ctrl+K in the main window opens the palette over every product's pages;
    // Return opens the highlighted page and closes the palette.
    void goToPageFromTheMainWindow()
    {
        StateFixture f;
        const Product alfa = f.openWithProduct();
        const Product beta = StateFixture::makeProduct(u"Beta"_s);
        // Two products with a page each, so the palette's count of 2 shows that it is not limited
        // to the product on screen.
        f.state.store()->setProducts({alfa, beta});
        f.addPage(alfa.id, PageKind::spec, u"Alta de clientes"_s);
        const LocalPage other = f.addPage(beta.id, PageKind::doc, u"Guía de precios"_s);
        MainView view(f.state);
        view.resize(1000, 680);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(&view, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(f.state.sheets().showingSearch());
        PageSearch *search = nullptr;
        // The flag is set at once but the widget follows later, so the lookup is repeated until it
        // succeeds.
        QTRY_VERIFY((search = view.window()->findChild<PageSearch *>()) != nullptr);
        QCOMPARE(search->field()->placeholderText(), u"Ir a una página"_s);
        QCOMPARE(search->model().pages().size(), 2);
        QTRY_COMPARE(QApplication::focusWidget(), search->field());
        QVERIFY(search->window()->grab().save(outputDir() + u"/pagesearch-sheet.png"_s));
        QTest::keyClicks(search->field(), u"precios"_s);
        QTest::keyClick(search->field(), Qt::Key_Return);
        QTRY_COMPARE(f.state.selectedPageID(), std::optional<QUuid>(other.id));
        // The chosen page belongs to the other product, so opening it has to switch the product as
        // well as the page.
        QCOMPARE(f.state.selectedProductID(), std::optional<QUuid>(beta.id));
        QVERIFY(!f.state.sheets().showingSearch());
        QTRY_VERIFY(!view.window()->findChild<PageSearch *>());

        f.state.sheets().setShowingSearch(true);
        // The first palette is gone by now and the old pointer with it, so the new one must be
        // looked up. This time the shared flag opens it, without the shortcut.
        QTRY_VERIFY((search = view.window()->findChild<PageSearch *>()) != nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), search->field());
        QTest::keyClick(search->field(), Qt::Key_Escape);
        QVERIFY(!f.state.sheets().showingSearch());
        // Cancelling leaves the page opened earlier selected.
        QCOMPARE(f.state.selectedPageID(), std::optional<QUuid>(other.id));
    }

    void picture_data() { appearanceRows(); }
    void picture()
    {
        const PictureAppearance appearance;
        QList<PageSummary> pages = fixturePages();
        // The fixture sets no writer, so one page gets it here. It stays in the results for "a" as
        // row 0, and the Down key below puts the highlight on row 1, so the picture shows the two
        // apart.
        pages[1].writtenBy = u"Claude"_s;
        Palette p(pages);
        QTest::keyClicks(p.search.field(), u"a"_s);
        p.key(Qt::Key_Down);
        QVERIFY(QTest::qWaitForWindowExposed(&p.search));
        QVERIFY(appearance.save(p.search, u"pagesearch"_s));
    }
};

TAVORN_TEST_MAIN(PageSearchTest)
#include "tst_pagesearch.moc"
