/*
 * Fills a fixture's store with pages, builds the kind, ideas and area lists over that state, and
 * checks what they show and what their buttons, chips and menus do to it. The list models choose
 * and group the pages into sections, and the views turn those into headers and rows, so several
 * tests compare both for the same data. Views follow later changes to the state by themselves, but
 * not always before the call returns, which is why such checks wait with QTRY. Edit times are set
 * against the fixture's clock, so the order of rows and their time texts are exact.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "StateFixture.h"
#include "pages/AreaChip.h"
#include "pages/AreaListModel.h"
#include "pages/AreaListView.h"
#include "pages/IdeasListView.h"
#include "pages/KindListModel.h"
#include "pages/KindListView.h"
#include "pages/ListEmpty.h"
#include "pages/ListHeader.h"
#include "pages/ListSectionHeader.h"
#include "pages/ListText.h"
#include "pages/PageListRow.h"
#include "pages/SectionedList.h"
#include "platform/UserDefaults.h"
#include "ui/style/AIWrittenBadge.h"
#include "ui/style/StyledButton.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// A page of the selected product with its area, status and edit time
// (minutes before now).
LocalPage addPage(StateFixture &f, const QUuid &product, PageKind kind, const QString &title,
                  std::optional<QString> area = std::nullopt, std::optional<PageStatus> status = std::nullopt,
                  int minutesAgo = 10)
{
    // The returned page is a copy, so the changes below reach the store only through the put at
    // the end. When no status is passed, the one the fixture gave the page stays.
    LocalPage page = f.addPage(product, kind, title);
    page.area = std::move(area);
    if (status)
        page.status = *status;
    // Seconds are counted back from the fixture's clock: 10 minutes becomes -600. A smaller
    // minutesAgo therefore means a newer page, which sorts higher within its section.
    page.editedAt = f.clock.now().addSecs(-60 * minutesAgo);
    f.state.store()->put(page);
    return page;
}

QStringList rowTitles(const PageListScreen &screen)
{
    QStringList result;
    // The cast is unchecked and relies on rows() holding nothing but PageListRow widgets; section
    // headers are read through headers() instead.
    for (QWidget *row : screen.list()->rows())
        result.append(static_cast<PageListRow *>(row)->page().title);
    return result;
}

QStringList sectionTitles(const QList<PageListSection> &sections)
{
    QStringList result;
    for (const PageListSection &section : sections)
        result.append(section.title);
    return result;
}

QStringList menuTitles(const QMenu *menu)
{
    QStringList result;
    // No action is skipped, so a separator would turn up as an empty title and break the
    // comparison.
    for (const QAction *action : menu->actions())
        result.append(action->text());
    return result;
}

StyledButton *button(const QWidget &screen, const char *name)
{
    // Searches all descendants by object name and gives null when there is none, so tests also use
    // it to check that a button is absent.
    return screen.findChild<StyledButton *>(QString::fromLatin1(name));
}

// The returned menu serves as a success flag for QVERIFY: null means no action had that title.
// Returning right after the trigger keeps the loop from touching the actions again once the
// handler has run.
QMenu *triggered(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title) {
            action->trigger();
            return menu;
        }
    }
    return nullptr;
}

} // namespace

class ListScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so settings saved by one run
    // do not reach the next.
    void cleanup() { UserDefaults::standard().clear(); }

    // Research and sketch pages are not user pages: they stay out of the
    // kind lists and their counts; a page without an area is listed.
    void kindListsLeaveOutReservedAreas()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        // One minute old against two for "Cobros", which fixes the order the checks below expect.
        addPage(f, p.id, PageKind::spec, u"Sin área"_s, std::nullopt, std::nullopt, 1);
        addPage(f, p.id, PageKind::spec, u"Pregunta"_s, u"Research"_s);
        addPage(f, p.id, PageKind::spec, u"Boceto"_s, u"Bocetos"_s);
        addPage(f, p.id, PageKind::spec, u"Cobros"_s, u"Pagos"_s, std::nullopt, 2);
        // The one doc page sits in a reserved area, so the doc list must come out empty and show
        // its empty view.
        addPage(f, p.id, PageKind::doc, u"Guía de research"_s, u"Research"_s);
        // The random product id matches no open product, so this page must not be counted among
        // the specs.
        addPage(f, QUuid::createUuid(), PageKind::spec, u"De otro producto"_s);

        QCOMPARE(titles(KindListModel::kindPages(f.state.pages(), PageKind::spec)),
                 (QStringList{u"Sin área"_s, u"Cobros"_s}));
        const KindListView specs(f.state, PageKind::spec);
        QCOMPARE(specs.header()->count(), 2);
        QCOMPARE(rowTitles(specs), (QStringList{u"Sin área"_s, u"Cobros"_s}));
        const KindListView docs(f.state, PageKind::doc);
        QCOMPARE(docs.header()->count(), 0);
        QVERIFY(docs.emptyView());
    }

    // Sections follow the kind's status order, skip statuses without pages,
    // and hold their pages newest first.
    void kindSectionsFollowTheStatusOrder()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        // The pages are added in neither status nor time order, so the result cannot come from
        // insertion order. "Sustituida" is the newest at one minute, yet it comes last because
        // status ranks above time.
        addPage(f, p.id, PageKind::decision, u"Rechazada vieja"_s, std::nullopt, PageStatus::rejected, 50);
        addPage(f, p.id, PageKind::decision, u"Propuesta vieja"_s, std::nullopt, PageStatus::proposed, 40);
        addPage(f, p.id, PageKind::decision, u"Propuesta nueva"_s, std::nullopt, PageStatus::proposed, 5);
        addPage(f, p.id, PageKind::decision, u"Sustituida"_s, std::nullopt, PageStatus::superseded, 1);
        const KindListModel model = KindListModel::of(f.state, PageKind::decision);
        QCOMPARE(sectionTitles(model.sections),
                 (QStringList{PageStatus(PageStatus::proposed).label(), PageStatus(PageStatus::rejected).label(),
                              PageStatus(PageStatus::superseded).label()}));
        QCOMPARE(titles(model.sections.first().pages), (QStringList{u"Propuesta nueva"_s, u"Propuesta vieja"_s}));

        const KindListView view(f.state, PageKind::decision);
        const auto headers = view.list()->headers();
        // Four pages in three statuses give three headers; accepted has no page here and gets
        // none.
        QCOMPARE(headers.size(), 3);
        QCOMPARE(static_cast<ListSectionHeader *>(headers.first())->count(), 2);
        QCOMPARE(rowTitles(view),
                 (QStringList{u"Propuesta nueva"_s, u"Propuesta vieja"_s, u"Rechazada vieja"_s, u"Sustituida"_s}));
    }

    void kindListTexts_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<QString>("newPage");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("emptyTitle");
        QTest::addColumn<bool>("offersIdea");
        // The explicit PageKind(...) gives the value the column's type; Qt Test checks the type of
        // streamed data at run time, and the bare enumerator is not a PageKind.
        QTest::newRow("spec") << PageKind(PageKind::spec) << u"Nueva spec"_s
                              << u"Crear una página de tipo Spec con su plantilla"_s << u"Aún no hay specs"_s << true;
        QTest::newRow("decision") << PageKind(PageKind::decision) << u"Nueva decisión"_s
                                  << u"Crear una página de tipo Decisión con su plantilla"_s
                                  << u"Aún no hay decisiones"_s << false;
        QTest::newRow("changelog") << PageKind(PageKind::changelog) << u"Nueva versión"_s
                                   << u"Crear una página de tipo Versión con su plantilla"_s
                                   << u"Aún no hay versiones"_s << false;
        QTest::newRow("doc") << PageKind(PageKind::doc) << u"Nueva guía de ayuda"_s
                             << u"Crear una página de tipo Guía de ayuda con su plantilla"_s
                             << u"Aún no hay guías de ayuda"_s << false;
    }
    // The header's buttons and the empty state of each kind; the empty
    // state's button creates a page of the kind and opens it.
    void kindListTexts()
    {
        QFETCH(PageKind, kind);
        QFETCH(QString, newPage);
        QFETCH(QString, tooltip);
        QFETCH(QString, emptyTitle);
        QFETCH(bool, offersIdea);
        StateFixture f;
        f.openWithProduct();
        const KindListView view(f.state, kind);
        QCOMPARE(button(view, "newPage")->accessibleName(), newPage);
        QCOMPARE(button(view, "newPage")->toolTip(), tooltip);
        // The idea button exists for specs alone, and the other kinds must lack it altogether
        // rather than hide it.
        QCOMPARE(button(view, "newIdea") != nullptr, offersIdea);
        if (offersIdea)
            QCOMPARE(button(view, "newIdea")->toolTip(), u"Una spec corta para no olvidarla (Ctrl+Alt+N)"_s);
        // The view is never shown, so isVisible() would be false for any child. isVisibleTo asks
        // whether the list would appear if the view did, which tells a hidden list apart.
        QVERIFY(view.emptyView() && !view.list()->isVisibleTo(&view));
        QCOMPARE(view.emptyView()->title(), emptyTitle);
        QCOMPARE(view.emptyView()->detail(), kind.purpose());
        QCOMPARE(button(*view.emptyView(), "emptyNewPage")->text(), newPage);

        button(*view.emptyView(), "emptyNewPage")->click();
        // An unset selection becomes an empty optional here, so a click that opened nothing fails
        // at the QVERIFY instead of dereferencing an empty value.
        const auto opened = f.state.selectedPageID() ? f.state.localPage(*f.state.selectedPageID()) : std::nullopt;
        QVERIFY(opened);
        QCOMPARE(opened->kind, kind);
        QCOMPARE(opened->status, kind.initialStatus());
    }

    // "Apuntar una idea" in the spec list and the ideas list makes a spec in
    // research and opens it; ideas leave the list once past discovery.
    void ideas()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage withArea
            = addPage(f, p.id, PageKind::spec, u"Con área"_s, u"Pagos"_s, PageStatus::discovery, 1);
        addPage(f, p.id, PageKind::spec, u"Sin área"_s, std::nullopt, PageStatus::research, 2);
        // Already in concept, so it is no longer an idea: three specs are stored and two are
        // counted.
        addPage(f, p.id, PageKind::spec, u"Ya en concepto"_s, std::nullopt, PageStatus::concept_);
        IdeasListView view(f.state);
        QCOMPARE(view.header()->count(), 2);
        QCOMPARE(rowTitles(view), (QStringList{u"Con área"_s, u"Sin área"_s}));
        const auto rows = view.list()->rows();
        // The chip depends on the page's area: one for "Pagos", none for the page without an area.
        QCOMPARE(rows.first()->findChildren<AreaChip *>().size(), 1);
        QCOMPARE(rows.last()->findChildren<AreaChip *>().size(), 0);

        f.state.setStatus(PageStatus::concept_, withArea.id);
        // The view refreshes after the status change, so the row's removal is waited for.
        QTRY_COMPARE(rowTitles(view), QStringList{u"Sin área"_s});

        button(view, "newIdea")->click();
        QVERIFY(f.state.selectedPageID());
        QCOMPARE(f.state.localPage(*f.state.selectedPageID())->status, PageStatus(PageStatus::research));
        // Back to two: "Sin área", which stayed, plus the idea just created.
        QTRY_COMPARE(view.header()->count(), 2);

        const KindListView specs(f.state, PageKind::spec);
        // Clearing the selection first keeps the page opened by the ideas list from passing for
        // the one this button must create.
        f.state.setSelectedPageID(std::nullopt);
        button(specs, "newIdea")->click();
        QCOMPARE(f.state.localPage(*f.state.selectedPageID())->status, PageStatus(PageStatus::research));

        // A separate fixture gives a product with no pages without disturbing the views still
        // alive above.
        StateFixture empty;
        empty.openWithProduct();
        const IdeasListView none(empty.state);
        QCOMPARE(none.emptyView()->title(), u"Sin ideas apuntadas"_s);
        button(*none.emptyView(), "emptyNewIdea")->click();
        QVERIFY(empty.state.selectedPageID());
    }

    // Chips appear with a second kind; counts cover the whole area whatever
    // the filter; ideas and changelog pages are never part of an area list.
    void areaChipsAndFilter()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        addPage(f, p.id, PageKind::spec, u"Cobro"_s, u"Pagos"_s, std::nullopt, 1);
        addPage(f, p.id, PageKind::spec, u"Idea de pago"_s, u"Pagos"_s, PageStatus::research);
        addPage(f, p.id, PageKind::changelog, u"Versión 2"_s, u"Pagos"_s);
        AreaListView view(f.state, u"Pagos"_s);
        // Three pages carry the area, but the research spec and the changelog page are left out,
        // so one remains. With a single kind there is nothing to filter by and no chips.
        QCOMPARE(view.header()->count(), 1);
        QVERIFY(view.chips().isEmpty());

        addPage(f, p.id, PageKind::doc, u"Cómo pagar"_s, u"Pagos"_s, std::nullopt, 3);
        addPage(f, p.id, PageKind::doc, u"Reembolsos"_s, u"Pagos"_s, std::nullopt, 2);
        // The two docs bring a second kind, so the open view grows three chips: one for
        // everything, one for specs and one for docs.
        QTRY_COMPARE(view.chips().size(), 3);
        QStringList chipNames;
        for (const StyledButton *chip : view.chips())
            chipNames.append(chip->accessibleName() + u" "_s + chip->toolTip());
        QCOMPARE(chipNames,
                 (QStringList{u"Todo Ver todas las páginas del área"_s, u"Specs Ver solo: Specs"_s,
                              u"Guías de ayuda Ver solo: Guías de ayuda"_s}));
        // Specs come before docs, and within the docs "Reembolsos" at 2 minutes precedes "Cómo
        // pagar" at 3.
        QCOMPARE(rowTitles(view), (QStringList{u"Cobro"_s, u"Reembolsos"_s, u"Cómo pagar"_s}));

        view.chips()[2]->click();
        QCOMPARE(view.filter(), std::optional<PageKind>(PageKind::doc));
        QCOMPARE(rowTitles(view), (QStringList{u"Reembolsos"_s, u"Cómo pagar"_s}));
        // The filter leaves two rows, but the header still counts the whole area: one spec and two
        // docs.
        QCOMPARE(view.header()->count(), 3);
        QVERIFY(view.chips()[2]->isChecked() && !view.chips()[0]->isChecked());
        view.chips()[2]->click(); // the selected chip again clears the filter
        QCOMPARE(view.filter(), std::nullopt);
        // The other way to clear a filter: choose specs, then press the chip for everything.
        view.chips()[1]->click();
        view.chips()[0]->click();
        QCOMPARE(view.filter(), std::nullopt);

        // Even with specs selected, kinds and chip counts are taken from the unfiltered area, 3 in
        // all and 2 docs; the filter narrows the sections alone. Otherwise choosing a chip would
        // make the others vanish.
        const AreaListModel model = AreaListModel::of(f.state, u"Pagos"_s, PageKind::spec);
        QCOMPARE(model.kinds, (QList<PageKind>{PageKind::spec, PageKind::doc}));
        QCOMPARE(model.chips[0].count, 3);
        QCOMPARE(model.chips[2].count, 2);
        QCOMPARE(sectionTitles(model.sections), QStringList{u"Specs"_s});
    }

    // The menu offers spec, decision and doc, each followed by its non-idea
    // templates; what it creates belongs to the area shown.
    void areaMenuCreatesInTheArea()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        // The content is built from the name, so the text of a created page shows which template
        // it came from.
        auto pageTemplate = [](const QString &name, PageKind kind, bool idea) {
            return PageTemplate{QUuid::createUuid(), QUuid::createUuid(), name, kind, idea, u"# "_s + name};
        };
        f.state.store()->setTemplates({pageTemplate(u"Lanzamiento"_s, PageKind::spec, false),
                                       pageTemplate(u"Idea rápida"_s, PageKind::spec, true),
                                       pageTemplate(u"Notas"_s, PageKind::changelog, false),
                                       pageTemplate(u"ADR"_s, PageKind::decision, false)});
        addPage(f, p.id, PageKind::spec, u"Cobro"_s, u"Pagos"_s);
        f.state.setScreen(AppScreen::area(u"Pagos"_s));
        AreaListView view(f.state, u"Pagos"_s);
        // Two of the four templates are left out: "Idea rápida" is an idea, and "Notas" belongs to
        // changelog, a kind this menu does not offer. Doc has no template, so its plain entry
        // stands alone.
        QCOMPARE(menuTitles(view.newPageMenu()),
                 (QStringList{u"Nueva spec"_s, u"Spec: Lanzamiento"_s, u"Nueva decisión"_s, u"Decisión: ADR"_s,
                              u"Nueva guía de ayuda"_s}));
        QVERIFY(triggered(view.newPageMenu(), u"Decisión: ADR"_s));
        auto opened = f.state.localPage(*f.state.selectedPageID());
        QCOMPARE(opened->kind, PageKind(PageKind::decision));
        // The text proves that the template's content was used, since a plain new decision would
        // not begin from "# ADR".
        QCOMPARE(opened->content, u"# ADR"_s);
        QCOMPARE(opened->area, std::optional<QString>(u"Pagos"_s));

        f.state.show(AppScreen::noArea());
        // A null area stands for pages without one, and what this menu creates must have no area
        // either, not an empty name.
        AreaListView noArea(f.state, std::nullopt);
        QVERIFY(triggered(noArea.newPageMenu(), u"Nueva guía de ayuda"_s));
        opened = f.state.localPage(*f.state.selectedPageID());
        QCOMPARE(opened->kind, PageKind(PageKind::doc));
        QCOMPARE(opened->area, std::nullopt);
    }

    void areaWithoutName()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        addPage(f, p.id, PageKind::spec, u"Cobro"_s, u"Pagos"_s);
        // The sole page belongs to "Pagos", so the list of pages without an area is empty.
        const AreaListView view(f.state, std::nullopt);
        // No area means no name to change, so the rename button is not built.
        QVERIFY(!button(view, "rename"));
        QCOMPARE(view.emptyView()->title(), u"Todo tiene área"_s);
        QCOMPARE(view.emptyView()->detail(), u"Asigna un área a una página desde su botón «Área»."_s);
        const AreaListModel model = AreaListModel::of(f.state, std::nullopt, std::nullopt);
        QCOMPARE(model.title(), u"Sin área"_s);
        QCOMPARE(model.symbol(), u"tray"_s);
        // No page uses this area, yet the model can still be made for it and puts the name in its
        // empty title.
        QCOMPARE(AreaListModel::of(f.state, u"Vacía"_s, std::nullopt).emptyTitle(), u"Nada en «Vacía»"_s);
    }

    void renameArea_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("areaAfter");
        // Trimming leaves nothing, so the old name must stay: an accepted blank would strip the
        // area's name from its pages.
        QTest::newRow("spaces only") << u"   "_s << u"Pagos"_s;
        QTest::newRow("unchanged") << u"Pagos"_s << u"Pagos"_s;
        QTest::newRow("new name, trimmed") << u"  Cobros "_s << u"Cobros"_s;
    }
    // The dialog opens on the current name; confirming moves every page of
    // the area and the screen follows the new name.
    void renameArea()
    {
        QFETCH(QString, typed);
        QFETCH(QString, areaAfter);
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage one = addPage(f, p.id, PageKind::spec, u"Cobro"_s, u"Pagos"_s);
        const LocalPage two = addPage(f, p.id, PageKind::doc, u"Cómo pagar"_s, u"Pagos"_s);
        f.state.setScreen(AppScreen::area(u"Pagos"_s));
        AreaListView view(f.state, u"Pagos"_s);
        view.show();
        // The click has to return while the dialog is still open, because the test goes on to type
        // into it and accept it from here.
        button(view, "rename")->click();
        QVERIFY(view.renameDialog() && view.renameDialog()->isVisible());
        QCOMPARE(view.renameField()->text(), u"Pagos"_s);
        QCOMPARE(view.renameField()->placeholderText(), u"Nombre"_s);
        view.renameField()->setText(typed);
        view.renameDialog()->accept();
        // Read again from the fixture, since the copies held here do not change. One page is a
        // spec and the other a doc, so the rename must cross kinds.
        QCOMPARE(f.page(one.id).area, std::optional<QString>(areaAfter));
        QCOMPARE(f.page(two.id).area, std::optional<QString>(areaAfter));
        // Without this step the screen would go on showing "Pagos", which has no pages left once
        // the name is "Cobros".
        QCOMPARE(f.state.screen(), AppScreen::area(areaAfter));
    }

    // A list left open moves its rows' edit times on by itself, every row,
    // with nothing else changed and no row made anew.
    void theRowsOfAListLeftAloneFollowTheClock()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        addPage(f, p.id, PageKind::spec, u"Reciente"_s, u"Pagos"_s);
        addPage(f, p.id, PageKind::spec, u"Vieja"_s, std::nullopt, std::nullopt, 180);
        const KindListView view(f.state, PageKind::spec);
        // Kept to compare pointers at the end: equal lists mean the same widgets in the same
        // order, not rebuilt rows with the same text.
        const QList<QWidget *> rows = view.list()->rows();
        const auto editedTimes = [&view] {
            QStringList texts;
            for (QWidget *row : view.list()->rows())
                texts.append(row->findChild<ListText *>(u"edited"_s)->text());
            return texts;
        };
        QCOMPARE(editedTimes(), (QStringList{u"hace 10 minutos"_s, u"hace 3 horas"_s}));
        f.clock.advance(std::chrono::hours(2));
        // Partial hours are dropped: 10 minutes plus 2 hours is 2 h 10 min, shown as 2 hours, and
        // 3 hours become 5. There is no wait, so the texts must be up to date when advance
        // returns.
        QCOMPARE(editedTimes(), (QStringList{u"hace 2 horas"_s, u"hace 5 horas"_s}));
        QCOMPARE(view.list()->rows(), rows);
    }

    // One row: status, a code column that keeps its width without a code,
    // the title, the agent badge, the area chip when asked, the edit time.
    void rowPieces()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage numbered = addPage(f, p.id, PageKind::spec, u"Numerada"_s, u"Pagos"_s);
        numbered.number = 7;
        numbered.writtenBy = u"Claude"_s;
        // Number and writer are set after addPage has stored the page, so it is put again to keep
        // the store in step with the summaries used below.
        f.state.store()->put(numbered);
        const LocalPage plain = addPage(f, p.id, PageKind::spec, u"Sin número"_s, std::nullopt, std::nullopt, 180);

        PageListRow withArea(f.state, numbered.summary(), true);
        PageListRow withoutArea(f.state, numbered.summary(), false);
        // The chip is asked for here, but the page has no area, so both conditions are needed for
        // one to appear.
        PageListRow unnumbered(f.state, plain.summary(), true);
        for (PageListRow *row : {&withArea, &withoutArea, &unnumbered})
            row->resize(700, 44);
        QCOMPARE(withArea.findChildren<AreaChip *>().size(), 1);
        QCOMPARE(withoutArea.findChildren<AreaChip *>().size(), 0);
        QCOMPARE(unnumbered.findChildren<AreaChip *>().size(), 0);
        QCOMPARE(withArea.findChildren<AIWrittenBadge *>().size(), 1);
        QCOMPARE(unnumbered.findChildren<AIWrittenBadge *>().size(), 0);

        // The code is taken as the first text of the button, so these checks rely on it being
        // created before the title and the date.
        auto texts = [](const PageListRow &row) { return row.button()->findChildren<ListText *>(); };
        QCOMPARE(texts(withArea).first()->text(), u"S-7"_s);
        QCOMPARE(texts(unnumbered).first()->text(), QString());
        // An empty code asks for the same 40 pixels as "S-7", which keeps titles aligned between
        // numbered and unnumbered rows.
        QCOMPARE(texts(unnumbered).first()->sizeHint().width(), 40);
        QCOMPARE(texts(withArea).first()->sizeHint().width(), 40);
        QCOMPARE(unnumbered.findChild<ListText *>(u"edited"_s)->text(), u"hace 3 horas"_s);
        QCOMPARE(withArea.findChild<ListText *>(u"edited"_s)->text(), u"hace 10 minutos"_s);
        // No status was given to this page, so the tooltip shows the one a new spec starts with,
        // concept.
        QCOMPARE(unnumbered.button()->toolTip(),
                 PageStatus(PageStatus::concept_).label() + u" · clic derecho para cambiar tipo, estado o área"_s);

        // A long title is cut; the date column keeps its width, the same in every row.
        LocalPage longTitle = plain;
        // Twenty characters repeated 12 times make 240, far more than a 600 pixel row can hold.
        longTitle.title = QString(u"Un título muy largo "_s).repeated(12);
        PageListRow cut(f.state, longTitle.summary(), false);
        cut.resize(600, 44);
        cut.show();
        // Widths and cut text are read after the window is exposed, when the layout has given the
        // labels their real sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&cut));
        const ListText *title = cut.findChild<ListText *>(u"title"_s);
        QVERIFY(title->shownText().endsWith(u'…'));
        const int dateWidth = cut.findChild<ListText *>(u"edited"_s)->width();
        QVERIFY(dateWidth >= 96);
        // The two rows have different date texts, "hace 3 horas" and "hace 10 minutos", so equal
        // widths show that the column does not follow its text.
        QCOMPARE(dateWidth, withArea.findChild<ListText *>(u"edited"_s)->sizeHint().width());
    }

    // A click opens the page and changes nothing else; a right click only
    // offers the menu.
    void rowClickOpensThePage()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage page = addPage(f, p.id, PageKind::doc, u"Guía"_s);
        f.state.setScreen(AppScreen::kind(PageKind::doc));
        PageListRow row(f.state, page.summary(), true);
        row.resize(600, 44);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // The right click goes first: once the left click has selected the page, an unwanted
        // opening could no longer be seen.
        QTest::mouseClick(row.button(), Qt::RightButton);
        // With this policy Qt emits a signal for the menu instead of opening one itself.
        QCOMPARE(row.button()->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(!f.state.selectedPageID());
        QTest::mouseClick(row.button(), Qt::LeftButton);
        QTRY_COMPARE(f.state.selectedPageID(), std::optional<QUuid>(page.id));
        QCOMPARE(f.state.screen(), AppScreen::kind(PageKind::doc));
        // The whole page is compared, so opening it may not alter its edit time or mark it as
        // changed.
        QCOMPARE(f.page(page.id), page);
    }

    // A header stays at the top while its section scrolls under it and is
    // pushed up by the next one.
    void sectionHeadersStayPinned()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        // Minutes 0 to 11 for the proposed pages and 20 to 31 for the accepted ones below; two
        // sections of twelve rows are far taller than the 400 pixel view.
        for (int i = 0; i < 12; ++i)
            addPage(f, p.id, PageKind::decision, u"Propuesta %1"_s.arg(i), std::nullopt, PageStatus::proposed, i);
        for (int i = 0; i < 12; ++i)
            addPage(f, p.id, PageKind::decision, u"Aceptada %1"_s.arg(i), std::nullopt, PageStatus::accepted, 20 + i);
        KindListView view(f.state, PageKind::decision);
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        SectionedList *list = view.list();
        const QList<QWidget *> headers = list->headers();
        list->verticalScrollBar()->setValue(200);
        // A header's y is measured in the scrolled content, so being pinned to the top of the
        // viewport means that y equals the scroll value.
        QCOMPARE(headers[0]->y(), 200);
        // Into the second section: the first header has been pushed above it.
        const int second = 36 + 12 * 44;
        list->verticalScrollBar()->setValue(second + 100);
        QCOMPARE(headers[1]->y(), second + 100);
        QVERIFY(headers[0]->geometry().bottom() < headers[1]->y());
        // Halfway through the push.
        list->verticalScrollBar()->setValue(second - 18);
        // Scrolled to 546, a pinned header would cover 546 to 582 and overlap the next one at 564,
        // so it is pushed up to end there. bottom() is the last pixel inside the rectangle, hence
        // the + 1.
        QCOMPARE(headers[0]->geometry().bottom() + 1, second);
    }

    void pictures_data() { appearanceRows(); }
    void pictures()
    {
        // Declared first, so it exists before the widgets are built and is destroyed after them.
        const PictureAppearance appearance;
        StateFixture f;
        const Product p = f.openWithProduct(u"Mapa de ruta"_s);
        struct Sample
        {
            const char16_t *title;
            std::optional<QString> area;
            PageStatus status;
            int minutes;
            std::optional<int> number;
            std::optional<QString> agent;
        };
        // The samples mix rows with and without area, number and agent, and ages from 3 minutes to
        // 70 days (60 * 24 * 70 minutes), so the picture covers different forms of a row.
        const QList<Sample> samples = {
            {u"Pagos con tarjeta y Bizum en el checkout", u"Pagos"_s, PageStatus::build, 3, 7, std::nullopt},
            {u"Recordatorios de renovación", u"Suscripciones"_s, PageStatus::build, 200, 12, u"Claude"_s},
            {u"Modo sin conexión", std::nullopt, PageStatus::design, 60 * 30, 4, std::nullopt},
            {u"Exportar informes a CSV", u"Informes"_s, PageStatus::concept_, 60 * 24 * 9, std::nullopt, std::nullopt},
            {u"Panel de métricas", std::nullopt, PageStatus::launched, 60 * 24 * 70, 1, u"Tavorn"_s},
            {u"Entrevistas de usuarios", u"Research"_s, PageStatus::research, 5, std::nullopt, std::nullopt},
        };
        for (const Sample &sample : samples) {
            LocalPage page = addPage(f, p.id, PageKind::spec, QString::fromUtf16(sample.title), sample.area,
                                     sample.status, sample.minutes);
            // addPage takes neither number nor agent, so they are set on the copy and the page is
            // stored a second time.
            page.number = sample.number;
            page.writtenBy = sample.agent;
            f.state.store()->put(page);
        }
        KindListView specs(f.state, PageKind::spec);
        specs.resize(820, 520);
        specs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&specs));
        // Six samples, five counted: the interviews page is in "Research", a reserved area that
        // kind lists leave out.
        QCOMPARE(specs.header()->count(), 5);
        QVERIFY(appearance.save(specs, u"kindlist"_s));

        addPage(f, p.id, PageKind::doc, u"Cómo cobrar"_s, u"Pagos"_s);
        addPage(f, p.id, PageKind::decision, u"Proveedor de pagos"_s, u"Pagos"_s, PageStatus::accepted);
        // "Pagos" now holds a spec, a doc and a decision, so this picture includes the filter
        // chips.
        AreaListView area(f.state, u"Pagos"_s);
        area.resize(820, 420);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(appearance.save(area, u"arealist"_s));

        // A fresh fixture, because the first one already has a doc and could not show the empty
        // state.
        StateFixture empty;
        empty.openWithProduct();
        KindListView none(empty.state, PageKind::doc);
        none.resize(820, 420);
        none.show();
        QVERIFY(QTest::qWaitForWindowExposed(&none));
        QVERIFY(appearance.save(none, u"kindlist-empty"_s));
    }
};

TAVORN_TEST_MAIN(ListScreensTest)
#include "tst_listscreens.moc"
