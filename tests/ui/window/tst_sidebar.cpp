/*
 * Checks the functions that turn the app state into sidebar rows, comparing their returned values
 * without creating a widget. A test writes pages to the store through add or version, then reads
 * rows back from the same state. Which areas and older versions are unfolded is kept apart, in a
 * SidebarExpansion passed beside the state; the toggling calls may change both, so the tests look
 * at the selected page, the screen and the expansion after them.
 */
#include "TavornTest.h"

#include "StateFixture.h"
#include "ui/style/Theme.h"
#include "ui/window/SidebarModel.h"

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::SidebarModel;
using tavorn::test::titles;

namespace {

// Adds an overload for area pages to the titles brought in from tavorn::test, which serves the
// lists of versions.
QStringList titles(const QList<PageRow> &rows)
{
    QStringList result;
    for (const PageRow &row : rows)
        result.append(row.title);
    return result;
}

QStringList labels(const QList<AreaRow> &rows)
{
    QStringList result;
    for (const AreaRow &row : rows)
        result.append(row.label);
    return result;
}

QStringList texts(const QList<ScreenEntry> &entries)
{
    QStringList result;
    for (const ScreenEntry &entry : entries)
        result.append(entry.text);
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the slot ending in _data,
// which supplies rows to the test of the same name.
class SidebarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::StateFixture> f;
    Product product;

    // Status and area are changed on a local copy, so the put is what makes them reach the state.
    // The returned page is that copy: saves made later through the state do not show in it.
    LocalPage add(PageKind kind, const QString &title, PageStatus status,
                  const std::optional<QString> &area = std::nullopt)
    {
        LocalPage page = f->addPage(product.id, kind, title);
        page.status = status;
        page.area = area;
        f->state.store()->put(page);
        return page;
    }

    LocalPage version(const QString &title, PageStatus status) { return add(PageKind::changelog, title, status); }

private Q_SLOTS:
    // Runs before each test and each data row, so no pages or selection carry over.
    void init()
    {
        f = std::make_unique<test::StateFixture>();
        product = f->openWithProduct();
    }

    // Frees the old state first; otherwise the assignment in init would build the new fixture
    // while the old one was still alive.
    void cleanup() { f.reset(); }

    void aProductWithoutPagesShowsOnlyTheFixedEntries()
    {
        // "Tablero" is absent while the product has no pages; the next test adds some and finds it
        // between "Ideas" and "Research".
        QCOMPARE(texts(screenEntries(f->state)), (QStringList{u"Resumen"_s, u"Ideas"_s, u"Research"_s}));
        QVERIFY(!showsAreas(f->state));
        QVERIFY(versions(f->state, {}).current.isEmpty());
        // Empty lists show no count at all.
        for (const ScreenEntry &entry : screenEntries(f->state))
            QVERIFY(entry.count.value_or(0) == 0);
        QVERIFY(screenEntries(f->state).first().selected);
    }

    void countsAndSelectionFollowTheState()
    {
        // A spec in research with no area counts as an idea, which gives "Ideas" its 1.
        add(PageKind::spec, u"Idea suelta"_s, PageStatus::research);
        add(PageKind::doc, u"Pregunta · ¿Quién paga?"_s, PageStatus::draft, AppState::researchArea);
        add(PageKind::doc, u"Notas de research"_s, PageStatus::draft, AppState::researchArea);
        QCOMPARE(texts(screenEntries(f->state)), (QStringList{u"Resumen"_s, u"Ideas"_s, u"Tablero"_s, u"Research"_s}));
        QCOMPARE(screenEntries(f->state)[1].count, 1);
        // Two docs lie in the research area but the count is 1. They share kind, status and area,
        // so it is the title that sets the question apart from the notes.
        QCOMPARE(screenEntries(f->state)[3].count, 1);

        // A random id will do: the entry is selected by the kind of screen, whether or not the
        // question exists.
        f->state.show(AppScreen::researchQuestion(QUuid::createUuid()));
        QVERIFY(screenEntries(f->state)[3].selected);
        QVERIFY(!screenEntries(f->state)[0].selected);
        // An open page selects no entry.
        f->state.setSelectedPageID(QUuid::createUuid());
        // The screen is still the research question, but a selected page takes precedence over it.
        QVERIFY(!isResearch(f->state));
    }

    void areasSortByValueAndLeaveTheReservedOnesOut()
    {
        // Added in the opposite order to the expected one. Plain text order would also fail, since
        // "Área 10" sorts before "Área 2" when compared character by character.
        add(PageKind::spec, u"Pagos"_s, PageStatus::design, u"Área 10"_s);
        add(PageKind::spec, u"Entrada"_s, PageStatus::design, u"Área 2"_s);
        add(PageKind::doc, u"Entrevista"_s, PageStatus::draft, AppState::researchArea);
        add(PageKind::doc, u"Boceto"_s, PageStatus::draft, AppState::sketchArea);
        QCOMPARE(labels(areaRows(f->state, {})), (QStringList{u"Área 2"_s, u"Área 10"_s}));

        // Versions and ideas never make the row of pages without area.
        version(u"Versión 1.0"_s, PageStatus::published);
        add(PageKind::spec, u"Idea"_s, PageStatus::discovery);
        QCOMPARE(labels(areaRows(f->state, {})).size(), 2);
        add(PageKind::decision, u"Suelta"_s, PageStatus::proposed);
        const QList<AreaRow> rows = areaRows(f->state, {});
        QCOMPARE(rows.last().label, u"Sin área"_s);
        // The version and the idea have no area either; counting them would give 3 here.
        QCOMPARE(rows.last().count, 1);
        QCOMPARE(rows.last().help, u"Páginas que aún no tienen área"_s);
        // The word appears twice because the area's own name starts with "Área".
        QCOMPARE(rows.first().help, u"Todas las páginas del área Área 2"_s);
    }

    void theAreaOfTheOpenPageIsListedAndFoldingItShowsTheArea()
    {
        const LocalPage page = add(PageKind::spec, u"Entrada"_s, PageStatus::design, u"Cuenta"_s);
        add(PageKind::spec, u"Salida"_s, PageStatus::concept_, u"Cuenta"_s);
        SidebarExpansion expansion;
        QVERIFY(!isOpen(f->state, expansion, u"Cuenta"_s));
        f->state.setSelectedPageID(page.id);
        // The expansion is still empty: the row is open only because the selected page belongs to
        // it.
        QVERIFY(isOpen(f->state, expansion, u"Cuenta"_s));
        QCOMPARE(titles(areaRows(f->state, expansion).first().pages), (QStringList{u"Entrada"_s, u"Salida"_s}));
        // Area names are matched with their case.
        QVERIFY(!isOpen(f->state, expansion, u"cuenta"_s));

        // Changing the expansion alone could not fold this row, as the open page would keep it
        // open. So folding also drops the page and moves to the area's screen.
        toggle(f->state, expansion, u"Cuenta"_s);
        QVERIFY(!f->state.selectedPageID());
        QCOMPARE(f->state.screen(), AppScreen::area(u"Cuenta"_s));
        QVERIFY(!isOpen(f->state, expansion, u"Cuenta"_s));
        QVERIFY(areaRows(f->state, expansion).first().selected);

        // The area button leaves its row open on the area's screen.
        showArea(f->state, expansion, std::nullopt);
        QCOMPARE(f->state.screen(), AppScreen::noArea());
        // Pages without an area are kept in the expansion under the empty string.
        QVERIFY(expansion.expanded.contains(QString()));
    }

    // The rows hold what the sidebar draws and nothing more: the sidebar
    // rebuilds its widgets only when they differ.
    void rowsDifferOnlyInWhatTheSidebarDraws()
    {
        const LocalPage shown = add(PageKind::spec, u"Entrada"_s, PageStatus::design, u"Cuenta"_s);
        const LocalPage folded = add(PageKind::spec, u"Cobro"_s, PageStatus::design, u"Pagos"_s);
        f->state.setSelectedPageID(shown.id);
        const Rows before = rows(f->state, {});
        QCOMPARE(titles(before.areas.first().pages), (QStringList{u"Entrada"_s}));
        // Moves the clock so that a time stamped by the save differs from the earlier one; a row
        // carrying it would compare unequal.
        f->clock.advance(std::chrono::minutes(5));
        f->state.saveLocal(shown.id, std::nullopt, u"Texto nuevo"_s);
        f->state.relate(shown.id, folded.id);
        // Of a folded area only the count is drawn.
        f->state.saveLocal(folded.id, u"Cobro anual"_s, std::nullopt);
        QVERIFY(rows(f->state, {}) == before);

        f->state.saveLocal(shown.id, u"Entrada nueva"_s, std::nullopt);
        QVERIFY(rows(f->state, {}) != before);
        const Rows retitled = rows(f->state, {});
        // No page changes here: losing the selection folds the area, and that alone alters the
        // rows.
        f->state.setSelectedPageID(std::nullopt);
        QVERIFY(rows(f->state, {}) != retitled);
    }

    void currentAndOlderVersions()
    {
        version(u"Versión 1.0"_s, PageStatus::published);
        const LocalPage live = version(u"Versión 1.1"_s, PageStatus::published);
        const LocalPage draft = version(u"Versión 1.2"_s, PageStatus::draft);
        SidebarExpansion expansion;
        Versions shown = versions(f->state, expansion);
        // The draft and the newest published version are current, newest first; an earlier
        // published one is older.
        QCOMPARE(titles(shown.current), (QStringList{u"Versión 1.2"_s, u"Versión 1.1"_s}));
        QCOMPARE(titles(shown.older), (QStringList{u"Versión 1.0"_s}));
        QVERIFY(!shown.olderOpen);
        QVERIFY(shown.olderShown.isEmpty());

        const PageSummary old = shown.older.first();
        QCOMPARE(versionDot(draft.summary(), shown.liveID), Theme::accent);
        QCOMPARE(versionNote(draft.summary(), shown.liveID), u"en camino"_s);
        QCOMPARE(versionDot(live.summary(), shown.liveID), Theme::green);
        QCOMPARE(versionNote(live.summary(), shown.liveID), u"en producción"_s);
        QCOMPARE(versionDot(old, shown.liveID), Theme::dim);
        QCOMPARE(versionNote(old, shown.liveID), QString());

        // olderShown stays empty while folded, so it takes this toggle to fill it; older lists
        // them either way.
        toggleOlder(f->state, expansion);
        shown = versions(f->state, expansion);
        QCOMPARE(titles(shown.olderShown), (QStringList{u"Versión 1.0"_s}));
        QVERIFY(!shown.showsAll);
    }

    void anOpenOlderVersionListsTheOlderOnesUntilFolded()
    {
        version(u"Versión 2.0"_s, PageStatus::published);
        const LocalPage old = version(u"Versión 1.0"_s, PageStatus::published);
        SidebarExpansion expansion;
        // The expansion says folded, yet selecting an older version opens the list. As with areas,
        // folding must then drop the page, and it lands on the versions screen.
        f->state.setSelectedPageID(old.id);
        QVERIFY(versions(f->state, expansion).olderOpen);
        toggleOlder(f->state, expansion);
        QVERIFY(!f->state.selectedPageID());
        QCOMPARE(f->state.screen(), AppScreen::kind(PageKind::changelog));
        QVERIFY(!versions(f->state, expansion).olderOpen);
    }

    void noDraftAndNothingPublishedLeavesTheFirstVersionCurrent()
    {
        version(u"Versión 1.9"_s, PageStatus::review);
        version(u"Versión 1.10"_s, PageStatus::review);
        const Versions shown = versions(f->state, {});
        // Numbers are compared by value: 1.10 comes after 1.9, though as text it would come
        // before. With nothing published, no version gets the live dot or note.
        QCOMPARE(titles(shown.current), (QStringList{u"Versión 1.10"_s}));
        QCOMPARE(versionDot(shown.current.first(), shown.liveID), Theme::dim);
        QVERIFY(versionNote(shown.current.first(), shown.liveID).isEmpty());
    }

    void manyOlderVersionsListEightAndOfferTheWholeList_data()
    {
        QTest::addColumn<int>("older");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("showsAll");
        // Eight is the limit itself: 8 older versions fit whole, while 12 are cut to 8 and the
        // full list is offered.
        QTest::newRow("8 older") << 8 << 8 << false;
        QTest::newRow("12 older") << 12 << 8 << true;
    }

    void manyOlderVersionsListEightAndOfferTheWholeList()
    {
        QFETCH(int, older);
        QFETCH(int, listed);
        QFETCH(bool, showsAll);
        version(u"Versión 9.0"_s, PageStatus::published);
        for (int i = 1; i <= older; ++i)
            version(u"Versión 1.%1"_s.arg(i), PageStatus::published);
        // No area expanded, older versions open.
        const Versions shown = versions(f->state, SidebarExpansion{{}, true});
        QCOMPARE(shown.current.size(), 1);
        QCOMPARE(shown.olderShown.size(), listed);
        // Newest first: with 12 older ones the list starts at 1.12, where text order would start
        // at 1.9.
        QCOMPARE(shown.olderShown.first().title, u"Versión 1.%1"_s.arg(older));
        QCOMPARE(shown.showsAll, showsAll);
        // The total includes the current version, so 12 older ones make 13.
        QCOMPARE(shown.total, older + 1);
    }

    void versionTexts()
    {
        const LocalPage blank = version(u"   "_s, PageStatus::draft);
        QCOMPARE(versionTitle(blank.summary()), u"Sin nombre"_s);
        // The title falls back to a placeholder but the help keeps the raw title: its three spaces
        // plus one on each side make the five in this text.
        QCOMPARE(versionHelp(blank.summary()),
                 u"Abrir la versión     y lo que trae · clic derecho para más opciones"_s);
        QVERIFY(versions(f->state, {}).showsPlus);
        // The copy keeps the product's id, so the state's product is the same one, now with a
        // repository; that takes the plus away.
        Product linked = product;
        linked.githubRepo = u"alba/app"_s;
        f->state.store()->setProducts({linked});
        QVERIFY(!versions(f->state, {}).showsPlus);
    }
};

// Q_OBJECT is used in a source file, so the moc output has to be included after the class is
// complete.
TAVORN_TEST_MAIN(SidebarTest)
#include "tst_sidebar.moc"
