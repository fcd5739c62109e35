/*
 * Checks the details panel at three levels: values computed from a page and the stored state,
 * single rows built without a panel, and the panel inside an open editing screen. The value tests
 * hand a page to DetailsPanelContent or PhaseSectionModel and compare the words and their order.
 * The screen tests open a ScreenFixture, change the page by key, click, clock or a write to the
 * store, call settle(), and then read the widgets and the store. That call matters because the
 * panel follows changes through posted events, so reading straight after a change can still give
 * the old rows.
 */
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ScreenFixture.h"
#include "StateFixture.h"
#include "editor/MarkdownEditorController.h"
#include "model/PageLink.h"
#include "model/PageModule.h"
#include "pages/DetailsPanel.h"
#include "pages/DetailsPanelContent.h"
#include "pages/DetailsPanelModel.h"
#include "pages/ModuleRow.h"
#include "pages/PageSearch.h"
#include "pages/PhaseSection.h"
#include "pages/RelatedRow.h"
#include "pages/VersionRow.h"
#include "platform/Uuid.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

using Block = DetailsPanelContent::Block;

namespace {

// Turns a block into a word, so that a failed comparison prints a readable list instead of enum
// numbers. The switch has no default, which lets a compiler that checks enum switches point at a
// block without a word; such a value would come out as a null string.
QString name(Block block)
{
    switch (block) {
    case Block::phase:
        return u"fase"_s;
    case Block::tasks:
        return u"tareas"_s;
    case Block::comments:
        return u"comentarios"_s;
    case Block::properties:
        return u"propiedades"_s;
    case Block::modules:
        return u"módulos"_s;
    case Block::design:
        return u"diseño"_s;
    case Block::relations:
        return u"relacionadas"_s;
    case Block::backlinks:
        return u"mencionada"_s;
    case Block::versions:
        return u"versiones"_s;
    }
    return {};
}

// Keeps the order of the blocks, so comparing the result checks where a block stands as well as
// whether it is there.
QStringList names(const QList<Block> &blocks)
{
    QStringList result;
    for (const Block block : blocks)
        result.append(name(block));
    return result;
}

// Goes with values(): both walk the rows in order, so index i in one list belongs to index i in
// the other.
QStringList labels(const QList<DetailsPanelContent::Property> &rows)
{
    QStringList result;
    for (const auto &row : rows)
        result.append(row.label);
    return result;
}

QStringList values(const QList<DetailsPanelContent::Property> &rows)
{
    QStringList result;
    for (const auto &row : rows)
        result.append(row.value);
    return result;
}

// The id is random, so two versions with the same title and text are still different ones. The
// date is passed on as text, which lets a caller give one that cannot be read as a date.
PageVersion version(const QString &title, const QString &content, const QString &createdAt)
{
    return PageVersion{QUuid::createUuid(), title, content, createdAt};
}

// Counts the moves and resizes of the widgets it watches.
struct MoveCounter : QObject
{
    // Adds up from the moment the filter is installed and is never reset, so a later check for 0
    // also covers the steps before it.
    int count = 0;
    // Only looks on: returning false lets the event go on to the widget. Returning true would
    // swallow it and change the very layout being watched.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            ++count;
        return false;
    }
};

// Call it after a change and before reading the panel. It handles what is already posted and does
// not wait for later work, which is why some checks below use the QTRY macros instead.
void settle()
{
    // Two turns: the panel's posted redraw, then the deleteLater of old rows.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// The class has no members and each slot builds its own page or fixture, so the tests can run
// alone or in any order. A slot ending in _data fills the table for the slot it is named after,
// which Qt Test then runs once for each row.
class DetailsPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blocksFollowTheKindAndStatus_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<PageStatus>("status");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("expected");
        // These five blocks are expected in this order in all the rows below; the rows differ only
        // in what comes before and after them.
        const QStringList rest{u"comentarios"_s, u"propiedades"_s, u"módulos"_s, u"diseño"_s, u"relacionadas"_s};
        // The cells are wrapped in PageKind(...) and PageStatus(...) to have exactly the type
        // their column was declared with; Qt Test stops at a cell of another type.
        QTest::newRow("spec in a phase") << PageKind(PageKind::spec) << PageStatus(PageStatus::design) << false
                                         << QStringList{u"fase"_s, u"tareas"_s} + rest + QStringList{u"versiones"_s};
        QTest::newRow("spec linked from another page")
            << PageKind(PageKind::spec) << PageStatus(PageStatus::build) << true
            << QStringList{u"fase"_s, u"tareas"_s} + rest + QStringList{u"mencionada"_s, u"versiones"_s};
        // A draft spec keeps its tasks but has no phase block, so that block depends on the status
        // as well as on the kind. The decision below has neither.
        QTest::newRow("spec outside the phases") << PageKind(PageKind::spec) << PageStatus(PageStatus::draft) << false
                                                 << QStringList{u"tareas"_s} + rest + QStringList{u"versiones"_s};
        QTest::newRow("decision") << PageKind(PageKind::decision) << PageStatus(PageStatus::accepted) << false
                                  << rest + QStringList{u"versiones"_s};
    }

    void blocksFollowTheKindAndStatus()
    {
        QFETCH(PageKind, kind);
        QFETCH(PageStatus, status);
        QFETCH(bool, linked);
        QFETCH(QStringList, expected);
        StateFixture f;
        const Product product = f.openWithProduct(u"Tavorn"_s);
        LocalPage page = f.addPage(product.id, kind, u"Pagos"_s);
        page.status = status;
        // The content is built from f.page(page.id), so the status set on the local copy counts
        // only once it is stored.
        f.state.store()->put(page);
        if (linked) {
            LocalPage other = f.addPage(product.id, PageKind::doc, u"Guía"_s);
            // A mention comes from a link in the other page's text, not from its list of related
            // pages. The link carries the page's id in lower case.
            other.content = u"Ver [Pagos](tavorn://page/"_s + Uuid::lower(page.id) + u")"_s;
            f.state.store()->put(other);
        }
        const auto content = DetailsPanelContent::of(f.state, f.page(page.id), f.clock.now());
        QCOMPARE(names(content.blocks), expected);
    }

    void propertiesOfASpecWithEverything()
    {
        StateFixture f;
        const Product product = f.openWithProduct(u"Tavorn"_s);
        LocalPage page = f.addPage(product.id, PageKind::spec, u"Pagos"_s);
        page.status = PageStatus::design;
        page.number = 7;
        page.area = u"Cobros"_s;
        page.dirty = true;
        f.state.store()->put(page);

        // The page is handed over directly, so the second half can change a field of the local
        // copy and compute again without storing it.
        auto content = DetailsPanelContent::of(f.state, page, f.clock.now());
        QCOMPARE(labels(content.properties),
                 (QStringList{u"Código"_s, u"Tipo"_s, u"Fase"_s, u"Área"_s, u"Producto"_s, u"Pública"_s, u"Editada"_s,
                              u"Sincronía"_s}));
        QCOMPARE(values(content.properties),
                 (QStringList{u"S-7"_s, u"Spec"_s, u"Diseño"_s, u"Cobros"_s, u"Tavorn"_s, u"No"_s, u"hace 10 minutos"_s,
                              u"Por subir"_s}));
        // The indexes follow the labels compared above: 2 is Fase, 3 is Área and 7 is Sincronía. A
        // row added or moved in the panel shifts them.
        QVERIFY(content.properties[3].isAreaLink);
        QCOMPARE(content.properties[2].status, PageStatus(PageStatus::design));
        QCOMPARE(content.properties[7].color, Tint::pair(Theme::accent));
        QCOMPARE(content.code, u"S-7"_s);

        // A sync clears the mark: the row goes.
        page.dirty = false;
        content = DetailsPanelContent::of(f.state, page, f.clock.now());
        QVERIFY(!labels(content.properties).contains(u"Sincronía"_s));
    }

    void propertiesOfADecisionWithoutNumberAreaOrProduct()
    {
        StateFixture f;
        f.openWithProduct(u"Tavorn"_s);
        // The product id is a fresh one that belongs to no product, so the lookup of its name
        // finds nothing.
        LocalPage page = f.addPage(QUuid::createUuid(), PageKind::decision, u"Elegir base de datos"_s);
        page.status = PageStatus::accepted;
        page.isPublic = true;

        const auto content = DetailsPanelContent::of(f.state, page, f.clock.now());
        // A missing number takes its row away, while a missing area or product keeps the row and
        // shows a dash. The status row is labelled Estado here, where a spec in design has Fase.
        QCOMPARE(labels(content.properties),
                 (QStringList{u"Tipo"_s, u"Estado"_s, u"Área"_s, u"Producto"_s, u"Pública"_s, u"Editada"_s}));
        // Five of the six values are compared; the one left out is Editada, whose words depend on
        // the clock.
        QCOMPARE(values(content.properties).mid(0, 5),
                 (QStringList{u"Decisión"_s, PageStatus(PageStatus::accepted).label(), u"—"_s, u"—"_s, u"Sí"_s}));
        QVERIFY(!content.properties[2].isAreaLink);
        QCOMPARE(content.code, QString());
        QCOMPARE(content.relationHint, u"Las specs a las que afecta y otras decisiones a las que sustituye."_s);
        QVERIFY(content.relationGroups.isEmpty());
    }

    void relationsAreGroupedByKindAndThePickerLeavesThemOut()
    {
        StateFixture f;
        const Product product = f.openWithProduct(u"Tavorn"_s);
        LocalPage spec = f.addPage(product.id, PageKind::spec, u"Pagos"_s);
        const LocalPage guide = f.addPage(product.id, PageKind::doc, u"Cómo pagar"_s);
        const LocalPage decision = f.addPage(product.id, PageKind::decision, u"Usar tarjetas"_s);
        LocalPage version = f.addPage(product.id, PageKind::changelog, u"1.2"_s);
        const LocalPage unrelated = f.addPage(product.id, PageKind::spec, u"Avisos"_s);
        // The guide is stored before the decision, yet the decisions are expected first: the
        // groups have an order of their own and do not follow the list of ids.
        spec.related = {guide.id, decision.id};
        f.state.store()->put(spec);
        version.related = {spec.id}; // the other way round
        f.state.store()->put(version);
        LocalPage guideBack = f.page(guide.id); // both ways: listed once
        guideBack.related = {spec.id};
        f.state.store()->put(guideBack);

        const auto content = DetailsPanelContent::of(f.state, f.page(spec.id), f.clock.now());
        QVERIFY(!content.relationHint);
        QStringList groups;
        for (const auto &group : content.relationGroups)
            groups.append(group.title + u": "_s + titles(group.pages).join(u", "_s));
        QCOMPARE(groups,
                 (QStringList{u"Decisiones: Usar tarjetas"_s, u"Versiones: 1.2"_s, u"Guías de ayuda: Cómo pagar"_s}));
        // Of the five pages, the picker leaves out the spec itself and the three related ones. The
        // version counts as related although only its own list names the spec, so just Avisos
        // remains.
        QCOMPARE(titles(DetailsPanelContent::pickerPages(f.state, spec.id)), QStringList{unrelated.title});
    }

    // The panel finds module headings in one pass; it must agree with the
    // modules' own rule on every text.
    void moduleMarksAgreeWithTheHeadingRule_data()
    {
        QTest::addColumn<QString>("text");
        // The title is read from the module list rather than written here, so rewording a module
        // does not break the rows.
        const QString title = PageModule::modules(PageKind::spec, PageStatus::design).first().title;
        // The rows hold no expected result. The test asks isPresent() about the same text and
        // wants the same answer, so a new odd case needs only its text.
        QTest::newRow("heading") << u"## "_s + title;
        QTest::newRow("tabs and trailing blanks") << u"intro\n##\t"_s + title + u" \t\nfin"_s;
        QTest::newRow("three hashes") << u"### "_s + title;
        QTest::newRow("no blank after the hashes") << u"##"_s + title;
        QTest::newRow("inside a line") << u"ver ## "_s + title;
        QTest::newRow("more after the title") << u"## "_s + title + u" extra"_s;
        QTest::newRow("windows line ends") << u"a\r\n## "_s + title + u"\r\nb"_s;
        // U+2028, like the lone carriage return in the next row, ends a line for some ways of
        // splitting text and not for others, so two searches could disagree here.
        QTest::newRow("line separator") << u"a\u2028## "_s + title;
        QTest::newRow("carriage return alone") << u"a\r## "_s + title + u"\rb"_s;
        QTest::newRow("every general module") << [] {
            QString text;
            for (const PageModule &module : PageModule::general())
                text += u"## "_s + module.title + u"\n\ntexto\n"_s;
            return text;
        }();
        QTest::newRow("empty") << QString();
    }

    void moduleMarksAgreeWithTheHeadingRule()
    {
        QFETCH(QString, text);
        // No store is needed: the kind and status choose the modules, and the text to search is
        // passed separately.
        LocalPage page = LocalPage::newIn(QUuid::createUuid(), std::nullopt, PageKind::spec, 1, PageStatus::design,
                                          QUuid::createUuid(), QDateTime::currentDateTimeUtc());
        const auto modules = DetailsPanelContent::modulesFor(page, text);
        // Without this check a list that lacks modules, or an empty one, would pass the loop below
        // unnoticed.
        QCOMPARE(modules.size(), PageModule::modules(PageKind::spec, PageStatus::design).size());
        for (const auto &module : modules)
            QVERIFY2(module.present == module.module.isPresent(text), qPrintable(module.module.title));
    }

    void phaseBlock_data()
    {
        QTest::addColumn<PageStatus>("status");
        QTest::addColumn<int>("coloured");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("exit");
        // The number is how many capsules are coloured, counting the current phase. Design has
        // index 3 among the phases, so capsules 0 to 3 make 4; research is the first and gives 1.
        QTest::newRow("design") << PageStatus(PageStatus::design) << 4 << u"Pasar a Construcción"_s
                                << u"Para pasar a Construcción: Pantallas con sus estados vacío, carga y error."_s;
        QTest::newRow("research") << PageStatus(PageStatus::research) << 1 << u"Pasar a Discovery"_s
                                  << u"Para pasar a Discovery: Problema claro y para quién es, con alguna evidencia."_s;
        // The last of the six phases: all the capsules are coloured, and there is no next phase to
        // offer a button or an exit condition for.
        QTest::newRow("launched") << PageStatus(PageStatus::launched) << 6 << QString() << QString();
    }

    void phaseBlock()
    {
        QFETCH(PageStatus, status);
        QFETCH(int, coloured);
        QFETCH(QString, button);
        QFETCH(QString, exit);
        const auto model = PhaseSectionModel::of(status);
        QCOMPARE(model.capsules.size(), 6);
        for (int index = 0; index < 6; ++index) {
            const auto &capsule = model.capsules[index];
            QCOMPARE(capsule.phase, PageStatus::phases()[index]);
            // A coloured capsule has the colour of its own phase, not that of the current one.
            // With 4 coloured, indexes 0 to 3 take their phase colours and 4 and 5 take the border
            // colour.
            QCOMPARE(capsule.fill, index < coloured ? capsule.phase.color() : Tint::pair(Theme::border));
            QCOMPARE(capsule.help, u"Pasar a "_s + capsule.phase.label());
        }
        QCOMPARE(model.label, status.label());
        // The button and the exit text are optional; a missing one is compared as a null string,
        // which is what the launched row holds.
        QCOMPARE(model.nextButton.value_or(QString()), button);
        QCOMPARE(model.exit.value_or(QString()), exit);
        QCOMPARE(model.role, u"Tavorn aquí: "_s + status.pmRole() + u'.');
    }

    void capsulesMoveTheSpec()
    {
        ScreenFixture s(PageKind::spec, u"Pagos"_s);
        LocalPage page = s.stored();
        page.status = PageStatus::design;
        // Stored before the screen opens, so the panel starts out in design.
        s.f.state.store()->put(page);
        s.open();
        settle();
        PhaseSection *phase = s.view->detailsPanel()->phaseSection();
        QVERIFY(phase && phase->isVisibleTo(s.view.get()));
        PhaseCapsules *capsules = phase->capsules();

        // The current phase: nothing changes.
        QTest::mouseClick(capsules, Qt::LeftButton, {}, capsules->capsuleRect(3).center());
        // The whole page is compared, not just its status, so a click on the current phase may not
        // leave any other trace in it either.
        QCOMPARE(s.stored(), page);
        // Back to discovery, from the edge of the enlarged area.
        const QRect discovery = capsules->capsuleRect(1);
        // QRect::bottom() is the last row of pixels inside the capsule, so adding 5 lands on the
        // fifth row below it. The click must still count for this capsule.
        QTest::mouseClick(capsules, Qt::LeftButton, {}, QPoint(discovery.center().x(), discovery.bottom() + 5));
        QCOMPARE(s.stored().status, PageStatus(PageStatus::discovery));
        // The store already has the new phase, but the panel redraws later. The section has to
        // show discovery before its button is used, since the button goes on from there.
        settle();
        QCOMPARE(phase->model().label, u"Discovery"_s);
        // The button goes one phase on.
        QTest::mouseClick(phase->nextButton(), Qt::LeftButton);
        // One step on from discovery, index 1, is the phase at index 2.
        QCOMPARE(s.stored().status, PageStatus(PageStatus::concept_));
    }

    void rows()
    {
        StateFixture f;
        const Product product = f.openWithProduct(u"Tavorn"_s);
        LocalPage page = f.addPage(product.id, PageKind::decision, u"Un título muy largo que no cabe en la fila"_s);
        page.status = PageStatus::proposed;
        QCOMPARE(RelatedRow::openHelp(page.summary()),
                 u"Un título muy largo que no cabe en la fila · "_s + PageStatus(PageStatus::proposed).label().toLower()
                     + u": clic para abrirla"_s);

        // An empty callback means that the relation cannot be removed from this row, and so no
        // button is made at all.
        RelatedRow linking(f.state, page.summary(), {});
        QVERIFY(!linking.removeButton());
        QVERIFY(!linking.findChild<QLabel *>(u"code"_s)); // no number, no code
        bool removed = false;
        // A row takes the summary it is given when it is built, so the number set here appears as
        // D-3 in the next row only.
        page.number = 3;
        RelatedRow related(f.state, page.summary(), [&removed] { removed = true; });
        QCOMPARE(related.findChild<QLabel *>(u"code"_s)->text(), u"D-3"_s);
        QVERIFY(related.removeButton()->isHidden());
        // The hidden button keeps its place in the layout. Otherwise the title would change width,
        // and perhaps be cut differently, whenever the pointer enters or leaves the row.
        QVERIFY(related.removeButton()->sizePolicy().retainSizeWhenHidden());
        related.setHovering(true);
        QVERIFY(!related.removeButton()->isHidden());
        related.removeButton()->click();
        QVERIFY(removed);

        // The text "ayer" cannot be read as a date, so the row is built without a date label
        // instead of showing a wrong one.
        VersionRow unreadable(version(u"Antes"_s, u"texto"_s, u"ayer"_s), [] {});
        QVERIFY(!unreadable.findChild<QLabel *>(u"date"_s));
        bool asked = false;
        VersionRow dated(version(u"Antes"_s, u"texto"_s, u"2024-03-05T14:07:00.000000+00:00"_s),
                         [&asked] { asked = true; });
        // Only the month is looked for: 14:07 UTC on 5 March is still in March in any time zone.
        QVERIFY(dated.findChild<QLabel *>(u"date"_s)->text().contains(u"mar"_s));
        QVERIFY(dated.restoreButton()->isHidden());
        dated.setHovering(true);
        dated.restoreButton()->click();
        QVERIFY(asked);

        const PageModule module = PageModule::general().first();
        QCOMPARE(ModuleRow::help(module, true), u"Ya está en la página: clic para ir a él"_s);
        QCOMPARE(ModuleRow::help(module, false), u"Añadir «"_s + module.title + u"»: "_s + module.detail.toLower());
    }

    void versionsOfAPageNeverUploaded()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        LocalPage page = f.addPage(product.id, PageKind::doc, u"Nueva"_s);
        page.serverEditedAt.reset();
        DetailsPanelModel model(f.state);
        // The model counts as loading from the start, before anything is asked for, so an empty
        // list is not yet taken to mean that there are no versions.
        QVERIFY(model.loadingVersions());
        blockingWait(model.loadVersions(page));
        QVERIFY(!model.loadingVersions());
        // With no server edit time the load ends in this message and an empty list, and the
        // loading mark is cleared as after any finished load.
        QCOMPARE(model.versionsError(), DetailsPanelContent::neverUploaded);
        QVERIFY(model.versions().isEmpty());
    }

    void modulesFollowTheLiveTextAndInsert()
    {
        ScreenFixture s(PageKind::spec, u"Pagos"_s, u"uno"_s);
        s.open();
        settle();
        DetailsPanel *panel = s.view->detailsPanel();
        const auto modules = panel->shownModules();
        QVERIFY(!modules.isEmpty());
        QVERIFY(!modules.first().present);

        const QString title = modules.first().module.title;
        s.type(QString());
        // The new line is needed for the heading to count: typed straight after "uno", the hashes
        // would be in the middle of a line.
        QTest::keyClick(s.text(), Qt::Key_Return);
        QTest::keyClicks(s.text(), u"## "_s + title);
        settle();
        QVERIFY(panel->shownModules().first().present);
        QCOMPARE(s.stored().content, u"uno"_s); // not saved yet

        // A click on another module adds it to the text.
        const auto rows = panel->findChildren<ModuleRow *>();
        // Rows and modules are paired by index below, so rows[1] must stand for modules[1]; equal
        // sizes are the least this needs.
        QCOMPARE(rows.size(), modules.size());
        rows[1]->button()->click();
        QVERIFY(s.text()->text().contains(u"## "_s + modules[1].module.title));
    }

    void modulesFollowHeadingEditsInThePageMiddle_data()
    {
        // "‸" marks where the keys go; "T" stands for the first module's
        // title. The page has lines around the edit, so only the lines it
        // touches are looked at.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("present");
        QTest::newRow("a heading typed in the middle") << u"uno\n\n‸\n\ndos"_s << u"## T"_s << true;
        QTest::newRow("the title typed after ##") << u"uno\n\n## ‸\n\ndos"_s << u"T"_s << true;
        // The result is "##x T": without a blank after the hashes the line is no heading any more.
        // In the next row Backspace eats the line break and leaves "uno## T", where the hashes no
        // longer start a line.
        QTest::newRow("a letter typed before the title") << u"uno\n\n##‸ T\n\ndos"_s << u"x"_s << false;
        QTest::newRow("the line joined to the one above") << u"uno\n‸## T\n\ndos"_s << u"\b"_s << false;
        // Return splits the line into "uno " and "## T", which makes a heading out of text that
        // was already there.
        QTest::newRow("a line break before ##") << u"uno ‸## T\n\ndos"_s << u"\n"_s << true;
    }

    void modulesFollowHeadingEditsInThePageMiddle()
    {
        QFETCH(QString, content);
        QFETCH(QString, keys);
        QFETCH(bool, present);
        const QString title = PageModule::modules(PageKind::spec, PageStatus()).first().title;
        content.replace(u'T', title);
        keys.replace(u'T', title);
        // Looked up after the titles are in, so it is an index into the final text. In
        // "uno\n\n‸\n\ndos" it is 5, and taking the marker out leaves that index at the same spot.
        const int caret = int(content.indexOf(u'‸'));
        content.remove(u'‸');
        ScreenFixture s(PageKind::spec, u"Pagos"_s, content);
        s.open();
        settle();
        DetailsPanel *panel = s.view->detailsPanel();
        // The title was chosen with a default PageStatus; this makes sure that the page on the
        // screen starts its list with the same module.
        QCOMPARE(panel->shownModules().first().module.title, title);
        // True for the two rows that begin with a proper heading and break it, false for the three
        // that make one.
        const bool before = panel->shownModules().first().present;
        s.text()->setFocus(Qt::OtherFocusReason);
        s.text()->setSelection({caret, 0});
        // Backspace and Return are sent as keys of their own, and the rest is typed as text one
        // character at a time, so the panel has to follow each step in between.
        for (const QChar key : std::as_const(keys)) {
            if (key == u'\b')
                QTest::keyClick(s.text(), Qt::Key_Backspace);
            else if (key == u'\n')
                QTest::keyClick(s.text(), Qt::Key_Return);
            else
                QTest::keyClicks(s.text(), QString(key));
        }
        settle();
        QCOMPARE(panel->shownModules().first().present, present);
        // The rule applied to the whole text must agree with the row too, so a wrong expectation
        // in the table is not blamed on the panel.
        QCOMPARE(PageModule::modules(PageKind::spec, PageStatus()).first().isPresent(s.text()->text()), present);
        // Undone, the panel is back to what the first text gave (typing
        // undone in part still leaves no heading of that title).
        QTest::keyClick(s.text(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        QCOMPARE(panel->shownModules().first().present, before);
    }

    // "Editada hace …" moves on while the panel stays open, with nothing
    // else changed.
    void theEditTimeMovesOn()
    {
        ScreenFixture s(PageKind::doc, u"Notas"_s);
        s.open();
        settle();
        DetailsPanel *panel = s.view->detailsPanel();
        const auto shownValues = [panel] {
            QStringList texts;
            // The full text is read because an elided label may paint a shortened one in a narrow
            // panel.
            for (const ElidedLabel *label : panel->findChildren<ElidedLabel *>(u"value"_s))
                texts.append(label->fullText());
            return texts;
        };
        QVERIFY2(shownValues().contains(u"hace 10 minutos"_s), qPrintable(shownValues().join(u'|')));
        // The page was edited 10 minutes before, so it is now 130 minutes old, which is shown as 2
        // hours.
        s.f.clock.advance(std::chrono::hours(2));
        settle();
        QVERIFY2(shownValues().contains(u"hace 2 horas"_s), qPrintable(shownValues().join(u'|')));
        QVERIFY(values(panel->shown().properties).contains(u"hace 2 horas"_s));
    }

    // The property rows follow a save, the sync's push and a new number,
    // in the panel's order; a row whose words stay is the same row.
    void propertyRowsFollowSavesAndPushes()
    {
        ScreenFixture s(PageKind::spec, u"Pagos"_s);
        s.open();
        settle();
        DetailsPanel *panel = s.view->detailsPanel();
        QWidget *properties = panel->block(Block::properties);
        // The rows shown, top to bottom.
        const auto shownRows = [properties] {
            QList<QWidget *> rows;
            for (QWidget *row : properties->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // Labels placed directly in the block are not rows, and a hidden row does not
                // count as shown.
                if (!qobject_cast<QLabel *>(row) && row->isVisibleTo(properties))
                    rows.append(row);
            }
            // Children are listed in the order they were made. A row made later can belong at the
            // top, as the code row does below, so the position decides.
            std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
            return rows;
        };
        const auto shownText = [&shownRows] {
            QStringList texts;
            for (QWidget *row : shownRows()) {
                const auto *label = row->findChild<QLabel *>();
                const auto *value = row->findChild<ElidedLabel *>(u"value"_s);
                texts.append((label ? label->text() : QString()) + u": "_s + (value ? value->fullText() : QString()));
            }
            return texts;
        };
        // What the panel says it shows, in the same form as shownText() reads from the widgets;
        // comparing them catches a row that was not updated or is out of order.
        const auto wanted = [panel] {
            QStringList texts;
            for (const auto &row : panel->shown().properties)
                texts.append(row.label + u": "_s + row.value);
            return texts;
        };
        QCOMPARE(shownText(), wanted());
        QVERIFY(!labels(panel->shown().properties).contains(u"Sincronía"_s));
        // A QPointer turns null when its widget is deleted, so a row that was replaced fails the
        // comparison instead of leaving a dangling pointer.
        const QPointer<QWidget> kindRow = shownRows().first();
        // A row that stays where it was is neither moved nor resized on the
        // way, not even for a moment.
        MoveCounter rowsMoved;
        for (QWidget *row : shownRows())
            row->installEventFilter(&rowsMoved);

        s.type(u" mas"_s);
        // The save waits for the fixture's clock, so typing alone does not reach the store; moving
        // the clock on lets it happen.
        s.f.clock.advance(std::chrono::milliseconds(500));
        settle();
        QVERIFY(s.stored().dirty);
        QCOMPARE(shownText().last(), u"Sincronía: Por subir"_s);
        QCOMPARE(shownText(), wanted());
        QCOMPARE(shownRows().first(), kindRow.data());
        // The new row goes in at the bottom, so the ones above have no reason to move.
        QCOMPARE(rowsMoved.count, 0);

        // Stands for a finished upload. It starts from the stored page, so the typed text is kept
        // and only the mark is cleared.
        LocalPage pushed = s.stored();
        pushed.dirty = false;
        s.f.state.store()->put(pushed);
        settle();
        QVERIFY(!labels(panel->shown().properties).contains(u"Sincronía"_s));
        QCOMPARE(shownText(), wanted());
        QCOMPARE(rowsMoved.count, 0);

        pushed.number = 4;
        s.f.state.store()->put(pushed);
        settle();
        QCOMPARE(shownText().first(), u"Código: S-4"_s);
        QCOMPARE(shownText(), wanted());
        // The code row goes in on top and the kind row moves down to index 1 as the same widget.
        // The moves are not counted here, because the rows have to make room.
        QCOMPARE(shownRows().at(1), kindRow.data());

        // What the screen holds after these partial repaints is what the
        // panel draws afresh.
        QCoreApplication::processEvents();
        // grabWindow() reads the pixels already on the screen, while grab() makes the window paint
        // itself again. A part that was not repainted after a change shows up as a difference; the
        // common format keeps alpha out of it.
        const QImage onScreen = s.window.screen()->grabWindow(s.window.winId()).toImage();
        const QImage fresh = s.window.grab().toImage();
        QVERIFY(!onScreen.isNull());
        QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32));
    }

    // "Mencionada en" follows links written in other pages while the panel
    // stays open on this one.
    void aLinkWrittenElsewhereShowsAndGoes()
    {
        ScreenFixture s(PageKind::spec, u"Pagos"_s);
        LocalPage guide = s.f.addPage(s.product.id, PageKind::doc, u"Guía de pagos"_s);
        s.open();
        settle();
        DetailsPanel *panel = s.view->detailsPanel();
        // The pointer is kept for the whole test, so the block must be hidden and shown again
        // rather than built anew.
        QWidget *backlinks = panel->block(Block::backlinks);
        const auto shownTitles = [backlinks] {
            QStringList texts;
            for (const RelatedRow *row : backlinks->findChildren<RelatedRow *>())
                texts.append(row->openButton()->accessibleName());
            return texts;
        };
        QVERIFY(backlinks->isHidden());

        guide.content = u"Ver [Pagos]("_s + PageLink::url(s.page.id) + u")"_s;
        s.f.state.store()->put(guide);
        settle();
        QVERIFY(backlinks->isVisibleTo(panel));
        QCOMPARE(shownTitles(), QStringList{u"Guía de pagos"_s});

        guide.content = u"Ya no la cita"_s;
        s.f.state.store()->put(guide);
        settle();
        QVERIFY(backlinks->isHidden());
        QVERIFY(panel->shown().backlinks.isEmpty());
        // findChildren() also returns hidden rows, so an empty list means that the old row is gone
        // and not just out of sight.
        QCOMPARE(shownTitles(), QStringList());
    }

    void relatingThroughThePickerAndRemoving()
    {
        ScreenFixture s(PageKind::spec, u"Pagos"_s);
        const LocalPage other = s.f.addPage(s.product.id, PageKind::decision, u"Usar tarjetas"_s);
        s.open();
        settle();
        DetailsPanel *panel = s.view->detailsPanel();
        panel->relateButton()->click();
        QTRY_VERIFY(panel->picker());
        QVERIFY(panel->model().choosingRelation());
        QTest::keyClicks(panel->picker()->field(), u"tarjetas"_s);
        // Only one page matches the search, so Return can choose no other.
        QTest::keyClick(panel->picker()->field(), Qt::Key_Return);
        settle();
        QVERIFY(!panel->model().choosingRelation());
        QCOMPARE(s.stored().related, QList<QUuid>{other.id});
        // Counts the related rows of the whole panel, mentions included. The decision has no link
        // to the spec in its text, so the new relation is the only one.
        QTRY_COMPARE(panel->findChildren<RelatedRow *>().size(), 1);

        RelatedRow *row = panel->findChildren<RelatedRow *>().first();
        row->setHovering(true);
        row->removeButton()->click();
        settle();
        QVERIFY(s.stored().related.isEmpty());
        QTRY_COMPARE(panel->findChildren<RelatedRow *>().size(), 0);
        // The hint takes the place of the groups again once the last relation is gone.
        QCOMPARE(panel->shown().relationHint, DetailsPanelContent::relationHintFor(PageKind::spec));
    }

    void cancellingARestoreChangesNothing()
    {
        ScreenFixture s(PageKind::doc, u"Notas"_s, u"ahora"_s);
        s.open();
        settle();
        DetailsPanel *panel = s.view->detailsPanel();
        const LocalPage before = s.stored();
        // The call returns while the question is still open, so the box can be read and answered
        // right after it.
        panel->model().askToRestore(version(u"Antes"_s, u"antes"_s, u"2024-03-05T14:07:00Z"_s));
        QMessageBox *box = panel->restoreConfirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), u"¿Volver a esta versión?"_s);
        QCOMPARE(box->informativeText(), u"Lo que hay ahora no se pierde: queda también en el historial."_s);
        QPushButton *cancel = nullptr;
        // The button is found by the words a person sees, so the test does not depend on the order
        // of the buttons.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"Cancelar"_s)
                cancel = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(cancel);
        cancel->click();
        settle();
        QVERIFY(!panel->model().toRestore());
        // Comparing the whole page shows that neither the title nor the text of the old version
        // got in.
        QCOMPARE(s.stored(), before);
    }
};

TAVORN_TEST_MAIN(DetailsPanelTest)
#include "tst_detailspanel.moc"
