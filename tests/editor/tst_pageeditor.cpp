/*
 * Runs the whole page editor, with header, title and details column, text and dialogs, on top of a
 * real app state. ScreenFixture makes the page and opens the view on it; tests then type, click or
 * change the store and compare what the view shows with what is stored. Two kinds of waiting
 * occur: the save delay follows the fixture's clock, which tests advance by hand, while deferred
 * interface work needs the event loop, through processEvents() or the QTRY macros. Store changes
 * made before open() set the starting point, and those made after it test live updates.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "FullDisk.h"
#include "ScreenFixture.h"
#include "app/SheetRequests.h"
#include "editor/LinkLabel.h"
#include "editor/MarkdownEditorController.h"
#include "editor/NewAreaDialog.h"
#include "editor/SaveTemplateSheet.h"
#include "model/PageLink.h"
#include "model/PageModule.h"
#include "pages/PageSearch.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/StyledButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// Lists a menu's texts in order, with "—" for a separator, so that a whole menu can be compared at
// once.
QStringList entries(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->isSeparator() ? u"—"_s : action->text());
    return texts;
}

// Triggers the entry with exactly this text, including its "…". QFAIL returns from this helper
// alone: the test is marked as failed, but the caller runs on.
void trigger(QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(u"no entry "_s + text));
}

} // namespace

class PageEditorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typingIsSavedAfterThePauseAndOnLeaving()
    {
        ScreenFixture s;
        s.open();
        QVERIFY(s.view->showsPage());
        QCOMPARE(s.view->header()->saveStatusText(), u"Guardado en este ordenador"_s);
        s.type(u" dos"_s);
        QCOMPARE(s.view->header()->saveStatusText(), u"Escribiendo…"_s);
        // One millisecond short of the 500 ms delay the store must still have the old text, which
        // pins the delay from both sides.
        s.f.clock.advance(499ms);
        QCOMPARE(s.stored().content, u"uno"_s);
        s.f.clock.advance(1ms);
        QCOMPARE(s.stored().content, u"uno dos"_s);
        QCOMPARE(s.view->header()->saveStatusText(), u"Guardado en este ordenador"_s);

        // Leaving 0.1 s after typing saves at once and drops the flusher.
        s.type(u" tres"_s);
        s.f.clock.advance(100ms);
        // While a page is open its editor is registered as a flusher, so that a general flush
        // reaches its unsaved text. A flusher left behind after closing would point at an editor
        // that is gone.
        QVERIFY(s.f.state.hasFlusher(s.page.id));
        s.close();
        QCOMPARE(s.stored().content, u"uno dos tres"_s);
        QVERIFY(!s.f.state.hasFlusher(s.page.id));
    }

    // A refused write must not lose text or pass for a success. The status tells of the failure
    // until a later save reaches the disk.
    void aSaveTheDiskRefusesIsShownUntilOneSucceeds()
    {
        ScreenFixture s;
        s.open();
        // Puts a small file system in place of the folder for pages, so that it can be filled
        // without touching the real disk. Mounting needs root, so the test is skipped elsewhere.
        const FullDisk disk(s.f.state.store()->folder() + u"pages"_s);
        if (!disk.mounted())
            QSKIP("mounting a small file system needs root");
        disk.fill();
        s.type(u" dos"_s);
        s.f.clock.advance(500ms);
        // finishWrites() lets the pending file writes end. Their result reaches the header through
        // the event loop, which is why the status is awaited with QTRY_COMPARE.
        s.f.state.store()->finishWrites();
        QTRY_COMPARE(s.view->header()->saveStatusText(),
                     u"No se ha guardado en este ordenador. Comprueba el espacio libre del disco."_s);
        // The store still gives the new text, and the page stays dirty, though the file could not
        // be written.
        QCOMPARE(s.stored().content, u"uno dos"_s);
        QVERIFY(s.stored().dirty);

        // Typing shows as typing; the next save that lands clears the failure.
        s.type(u" tres"_s);
        QCOMPARE(s.view->header()->saveStatusText(), u"Escribiendo…"_s);
        disk.makeRoom();
        s.f.clock.advance(500ms);
        s.f.state.store()->finishWrites();
        QTRY_COMPARE(s.view->header()->saveStatusText(), u"Guardado en este ordenador"_s);
    }

    void titleIsEditedWithTheText()
    {
        ScreenFixture s(PageKind::doc, u"Sin título"_s);
        s.open();
        QPlainTextEdit *title = s.view->column()->titleField();
        // The placeholder title shows as an empty field, so typing replaces it without anything to
        // delete first, while the breadcrumb still spells it out.
        QCOMPARE(title->toPlainText(), QString());
        QVERIFY(s.view->header()->breadcrumbText().endsWith(u"Sin título"_s));
        title->setFocus();
        QTest::keyClicks(title, u"Plan"_s);
        QTest::keyClick(title, Qt::Key_Return); // into the text, no line break
        QCOMPARE(title->toPlainText(), u"Plan"_s);
        QVERIFY(s.text()->hasFocus());
        QVERIFY(s.view->header()->breadcrumbText().endsWith(u"Plan"_s));
        s.f.clock.advance(500ms);
        QCOMPARE(s.stored().title, u"Plan"_s);

        // A long title grows downwards instead of scrolling.
        const int oneLine = title->height();
        // The title repeats three times and so needs at least three lines. The height is compared
        // with that of one line, less 12 pixels of slack, once the event loop has run the new
        // layout.
        title->setPlainText(u"Un título muy largo que no cabe en una sola línea del editor "_s.repeated(3));
        QCoreApplication::processEvents();
        QVERIFY2(title->height() >= 3 * oneLine - 12, qPrintable(QString::number(title->height())));
    }

    // Follows an outside change through the view: it is held back while an edit waits and shown at
    // once when none does.
    void remoteChangesWaitForThePendingEdit()
    {
        ScreenFixture s;
        s.open();
        s.type(u"!"_s);
        s.changeFromOutside(u"remoto"_s);
        QCOMPARE(s.text()->text(), u"uno!"_s);
        s.f.clock.advance(500ms);
        QCOMPARE(s.stored().content, u"uno!"_s);
        // Noted after the local save. Outside changes leave the revision alone, so a different
        // value at the end would mean that the editor had saved text it merely displayed.
        const int revision = s.stored().revision;

        // Nothing pending: the newer text is shown, as no edit and with no
        // history to undo into the older text.
        s.changeFromOutside(u"más nuevo"_s);
        QCOMPARE(s.text()->text(), u"más nuevo"_s);
        QVERIFY(!s.text()->canUndo());
        QCOMPARE(s.view->header()->saveStatusText(), u"Guardado en este ordenador"_s);
        s.changeFromOutside(u"aún más nuevo"_s);
        // Gives a wrongly scheduled save time to run, and close() then flushes; neither may write
        // anything.
        s.f.clock.advance(2s);
        s.close();
        QCOMPARE(s.stored().content, u"aún más nuevo"_s);
        QCOMPARE(s.stored().revision, revision);
    }

    void missingPages()
    {
        ScreenFixture s;
        s.open(QUuid::createUuid());
        QVERIFY(!s.view->showsPage());
        s.close();

        s.open();
        QVERIFY(s.view->showsPage());
        // Here the page disappears while it is open. The view has to notice by itself, without
        // being opened again.
        s.f.state.deletePage(s.page.id);
        QVERIFY(!s.view->showsPage());
    }

    void layoutByKindAndStatus_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<PageStatus>("status");
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<bool>("banner");
        // PageKind and PageStatus are wrapped around their own constants because a value's type
        // must match its column exactly; a bare enumerator would be a different type. Tabs depend
        // on the kind alone, and the banner shows for a spec in design or in build but not for a
        // concept.
        QTest::newRow("concept spec") << PageKind(PageKind::spec) << PageStatus(PageStatus::concept_) << true << false;
        QTest::newRow("spec in design") << PageKind(PageKind::spec) << PageStatus(PageStatus::design) << true << true;
        QTest::newRow("spec in build") << PageKind(PageKind::spec) << PageStatus(PageStatus::build) << true << true;
        QTest::newRow("decision") << PageKind(PageKind::decision) << PageStatus(PageStatus::proposed) << false << false;
        QTest::newRow("version") << PageKind(PageKind::changelog) << PageStatus(PageStatus::published) << false
                                 << false;
    }

    void layoutByKindAndStatus()
    {
        QFETCH(PageKind, kind);
        QFETCH(PageStatus, status);
        QFETCH(bool, tabs);
        QFETCH(bool, banner);
        ScreenFixture s(kind);
        // The status is written straight to the store before opening, so the view starts out with
        // it and no status change is involved.
        LocalPage page = s.stored();
        page.status = status;
        s.f.state.store()->put(page);
        s.open();
        QCOMPARE(s.view->showsTabBar(), tabs);
        QCOMPARE(s.view->showsBanner(), banner);
        QVERIFY(s.view->showsDetails());
    }

    // The request to start on the sketches is used up by the first opening, so coming back later
    // shows the document. The details panel stays hidden on the sketches tab.
    void sketchesTabIsOpenedOnce()
    {
        ScreenFixture s(PageKind::spec);
        s.f.state.setOpenSpecSketches(s.page.id);
        s.open();
        QCOMPARE(s.view->tab(), PageEditorView::Tab::sketches);
        QVERIFY(!s.f.state.openSpecSketches());
        QVERIFY(!s.view->showsDetails());
        s.close();
        s.open();
        QCOMPARE(s.view->tab(), PageEditorView::Tab::document);
    }

    // The shortcut and the button switch the same setting in the state, so either one can undo the
    // other. The tool tip names what the next click will do.
    void detailsPanelToggles()
    {
        ScreenFixture s;
        s.open();
        StyledButton *toggle = s.view->header()->detailsButton();
        QCOMPARE(toggle->toolTip(), u"Ocultar detalles"_s);
        QTest::keyClick(s.text(), Qt::Key_Period, Qt::ControlModifier);
        QVERIFY(!s.f.state.sheets().showingDetails());
        QVERIFY(!s.view->showsDetails());
        QCOMPARE(toggle->toolTip(), u"Mostrar detalles"_s);
        toggle->click();
        QVERIFY(s.view->showsDetails());
    }

    void newPagesTakeTheCaretInTheirTitle()
    {
        ScreenFixture s;
        // createPage() also selects the new page, which is how its id is found on the next line.
        // The caret goes to the title for a page made here; the fixture's own page, opened
        // afterwards, must not get that treatment.
        s.f.state.createPage(PageKind::decision);
        s.open(*s.f.state.selectedPageID());
        QVERIFY(s.view->column()->titleField()->hasFocus());
        s.close();
        s.open(); // downloaded from the server
        QVERIFY(!s.view->column()->titleField()->hasFocus());
    }

    // The rows show which section wins. A version belongs to its kind's list and a spec in
    // research to the ideas, even with an area set; other pages go to their area, or to "Sin área"
    // without one.
    void sectionCrumbs_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<PageStatus>("status");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("label");
        QTest::addColumn<AppScreen>("screen");
        const QString pagos = u"Pagos"_s;
        QTest::newRow("version with area") << PageKind(PageKind::changelog) << PageStatus(PageStatus::published)
                                           << pagos << u"Versiones"_s << AppScreen::kind(PageKind::changelog);
        QTest::newRow("idea with area") << PageKind(PageKind::spec) << PageStatus(PageStatus::research) << pagos
                                        << u"Ideas"_s << AppScreen::ideas();
        QTest::newRow("area") << PageKind(PageKind::spec) << PageStatus(PageStatus::build) << pagos << pagos
                              << AppScreen::area(pagos);
        QTest::newRow("no area") << PageKind(PageKind::doc) << PageStatus(PageStatus::draft) << QString()
                                 << u"Sin área"_s << AppScreen::noArea();
    }

    void sectionCrumbs()
    {
        QFETCH(PageKind, kind);
        QFETCH(PageStatus, status);
        QFETCH(QString, area);
        QFETCH(QString, label);
        QFETCH(AppScreen, screen);
        ScreenFixture s(kind);
        LocalPage page = s.stored();
        page.status = status;
        // The area is optional: an empty column leaves it unset instead of storing an empty name.
        if (!area.isEmpty())
            page.area = area;
        s.f.state.store()->put(page);
        s.open();
        QCOMPARE(s.view->header()->sectionButton()->text(), label);
        // Starts from the board with the page selected, so that the click has to change the screen
        // as well as clear the selection.
        s.f.state.setScreen(AppScreen::board());
        s.f.state.setSelectedPageID(s.page.id);
        s.view->header()->sectionButton()->click();
        // The navigation runs after the click has returned, so the screen is compared once the
        // selection is seen to be gone.
        QTRY_VERIFY(!s.f.state.selectedPageID());
        QCOMPARE(s.f.state.screen(), screen);
    }

    void breadcrumbShowsProductCodeAndTitle()
    {
        ScreenFixture s(PageKind::spec, u"Exportar"_s);
        s.open();
        // A page without a number has no code in the breadcrumb. Given the number 7, a spec gets
        // "S-7", and the header picks that up from the store while open.
        QCOMPARE(s.view->header()->breadcrumbText(), u"Tavorn / Sin área / Exportar"_s);
        LocalPage page = s.stored();
        page.number = 7;
        s.f.state.store()->put(page);
        QCOMPARE(s.view->header()->breadcrumbText(), u"Tavorn / Sin área / S-7 / Exportar"_s);
        // Renamed in the product's settings: shown at once.
        Product renamed = s.product;
        renamed.name = u"Tavorn Pro"_s;
        s.f.state.store()->setProducts({renamed});
        QCOMPARE(s.view->header()->breadcrumbText(), u"Tavorn Pro / Sin área / S-7 / Exportar"_s);
        // A title longer than the bar ends in "…" and shows whole as tool tip.
        const QString longTitle = u"Exportar "_s.repeated(30);
        s.view->column()->titleField()->setPlainText(longTitle);
        QCoreApplication::processEvents();
        ElidedLabel *shown = nullptr;
        // The header holds several labels of this type, so the title's is found by its full text,
        // which stays whole even while a shortened one is displayed.
        for (ElidedLabel *label : s.view->header()->findChildren<ElidedLabel *>()) {
            if (label->fullText() == longTitle)
                shown = label;
        }
        QVERIFY(shown);
        QVERIFY(shown->text().endsWith(u'…'));
        QCOMPARE(shown->toolTip(), plainToolTip(longTitle));
    }

    void exportWritesTheDraft()
    {
        ScreenFixture s(PageKind::doc, u"Guía de pagos"_s);
        s.open();
        QTemporaryDir dir;
        QString proposed;
        // Stands in for the file dialog and records the proposed name. It refers to `dir` and
        // `proposed` by reference, so both must exist for as long as exportPage() may call it.
        s.view->setSaveFileChooser([&](const QString &name) {
            proposed = name;
            return dir.filePath(name);
        });
        s.type(u" sin guardar"_s);
        s.view->exportPage();
        // The file name comes from the title in lower case, without accents and with hyphens for
        // spaces.
        QCOMPARE(proposed, u"guia-de-pagos.md"_s);
        QFile file(dir.filePath(proposed));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), u"# Guía de pagos\n\nuno sin guardar\n"_s);
        QCOMPARE(s.stored().content, u"uno"_s); // exporting saves nothing

        // Without a title the exported heading falls back to the placeholder, and the file to a
        // fixed name.
        QCOMPARE(PageEditorView::exportText(QString(), u"texto"_s), u"# Sin título\n\ntexto\n"_s);
        QCOMPARE(PageEditorView::exportFileName({}, s.page.id), u"pagina.md"_s);

        // The folder in this path does not exist, so the file cannot be opened and the export has
        // to report an error.
        s.view->setSaveFileChooser([&](const QString &name) { return dir.filePath(u"no/existe/"_s + name); });
        s.view->exportPage();
        QVERIFY(s.f.state.sheets().errorMessage());
        QVERIFY(s.f.state.sheets().errorMessage()->startsWith(u"No se pudo exportar: "_s));
    }

    void headerActions()
    {
        ScreenFixture s;
        s.open();
        QMenu more;
        s.view->header()->fillMoreMenu(more);
        QCOMPARE(entries(more),
                 (QStringList{u"Guardar como plantilla…"_s, u"Exportar a .md…"_s, u"—"_s, u"Borrar página…"_s}));
        // The entry just records which page should be deleted; the page stays in the store until
        // that is confirmed.
        trigger(more, u"Borrar página…"_s);
        QCOMPARE(s.f.state.sheets().pageToDelete(), std::optional<PageSummary>(s.stored().summary()));
        QVERIFY(s.f.state.localPage(s.page.id)); // only asked for
        trigger(more, u"Guardar como plantilla…"_s);
        QVERIFY(s.view->templateSheet());
        QCOMPARE(s.view->templateSheet()->nameField()->text(), u"Notas"_s);

        // Finds the copy button by its tool tip, so a change to that text would leave nothing
        // clicked and fail the clipboard check.
        for (StyledButton *button : s.view->header()->findChildren<StyledButton *>()) {
            if (button->toolTip() == u"Copiar enlace a esta página"_s)
                button->click();
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), PageLink::url(s.page.id));
    }

    void kindAndStatusMenus()
    {
        ScreenFixture s(PageKind::decision);
        s.open();
        QMenu status;
        s.view->column()->fillStatusMenu(status);
        QStringList decisionStatuses;
        // The menu must offer the statuses of the page's own kind, in their order and with nothing
        // else in it.
        for (const PageStatus st : PageKind(PageKind::decision).statuses())
            decisionStatuses.append(st.label());
        QCOMPARE(entries(status), decisionStatuses);

        QMenu kind;
        s.view->column()->fillKindMenu(kind);
        // Changing the kind replaces the status too, since the kinds have different sets: the
        // decision becomes a spec at the concept stage. The open view then gains its tab bar.
        trigger(kind, PageKind(PageKind::spec).label());
        QCOMPARE(s.stored().kind, PageKind::spec);
        QCOMPARE(s.stored().status, PageStatus::concept_);
        QVERIFY(s.view->showsTabBar());
    }

    void areaMenuAndNewArea()
    {
        ScreenFixture s;
        s.open();
        QMenu empty;
        s.view->column()->fillAreaMenu(empty);
        // With no area in use there is nothing to choose or remove, so the menu has a single
        // entry.
        QCOMPARE(entries(empty), QStringList{u"Nueva área…"_s});

        trigger(empty, u"Nueva área…"_s);
        NewAreaDialog *dialog = s.view->column()->newAreaDialog();
        QVERIFY(dialog);
        // Two blanks and 70 letters: the blanks are trimmed first and the rest is cut to 60, so
        // the stored name is 60 letters and not 58.
        dialog->nameField()->setText(u"  "_s + QString(70, u'x'));
        dialog->createButton()->click();
        QCOMPARE(s.stored().area, QString(60, u'x'));

        QMenu withArea;
        s.view->column()->fillAreaMenu(withArea);
        // Areas in use come first, then the entry for a new one. The entry to remove the area
        // appears because the page now has one.
        QCOMPARE(entries(withArea), (QStringList{QString(60, u'x'), u"—"_s, u"Nueva área…"_s, u"Quitar el área"_s}));
        trigger(withArea, u"Quitar el área"_s);
        QVERIFY(!s.stored().area);

        // "Crear" with a blank name leaves the page without an area.
        s.f.state.setArea(u"Pagos"_s, s.page.id);
        // The first dialog must be gone before another is asked for, or newAreaDialog() could
        // still give the old one. The area set just above makes sure that the blank name is seen
        // to clear something.
        QTRY_VERIFY(!s.view->column()->newAreaDialog());
        QMenu again;
        s.view->column()->fillAreaMenu(again);
        trigger(again, u"Nueva área…"_s);
        dialog = s.view->column()->newAreaDialog();
        QVERIFY(dialog);
        dialog->nameField()->setText(u" \t "_s);
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        QVERIFY(!s.stored().area);
    }

    // An author's mark adds a fourth pill to the column. Marking the page as reviewed removes the
    // mark and the pill, and leaves the page dirty so that the change is synced.
    void reviewMarkIsCleared()
    {
        ScreenFixture s;
        LocalPage page = s.stored();
        page.writtenBy = u"Claude"_s;
        s.f.state.store()->put(page);
        s.open();
        QCOMPARE(s.view->column()->pills().size(), 4);
        QMenu review;
        s.view->column()->fillReviewMenu(review);
        trigger(review, u"Marcar como revisada"_s);
        QVERIFY(!s.stored().writtenBy);
        QVERIFY(s.stored().dirty);
        QCOMPARE(s.view->column()->pills().size(), 3);
    }

    void emptyPagesSuggestModules()
    {
        // Blanks and line breaks alone count as an empty page, so the suggestions still appear.
        ScreenFixture s(PageKind::decision, u"Decisión"_s, u"  \n\n "_s);
        s.open();
        QWidget *suggestions = s.view->column()->suggestions();
        QVERIFY(suggestions->isVisibleTo(s.view.get()));
        const auto chips = suggestions->findChildren<StyledButton *>();
        const QList<PageModule> modules = PageModule::suggested(PageKind::decision, s.stored().status);
        QCOMPARE(chips.size(), modules.size());
        // Chips are created in the order of the suggested modules, so the first chip belongs to
        // the first module. Once its section is in, the page is no longer empty and the
        // suggestions hide.
        chips.first()->click();
        QCoreApplication::processEvents();
        QVERIFY(modules.first().isPresent(s.text()->text()));
        QVERIFY(!suggestions->isVisibleTo(s.view.get()));
    }

    void formattingKeys()
    {
        ScreenFixture s(PageKind::doc, u"Notas"_s, u"hola mundo"_s);
        s.open();
        s.text()->setFocus();
        // Selects "mundo", 5 characters from position 5. The two asterisks put in front move it to
        // position 7, and its length stays 5.
        s.text()->setSelection({5, 5});
        QTest::keyClick(s.text(), Qt::Key_B, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(s.text()->text(), u"hola **mundo**"_s);
        QCOMPARE(s.text()->selection(), (TextSelection{7, 5}));
        QTest::keyClick(s.text(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(s.view->pageLinkSearch());
    }

    void pageLinksOfferOtherPagesWithCleanLabels()
    {
        ScreenFixture s;
        // This page is filed under a random product id, which shows that the search reaches beyond
        // the current product. Its title has brackets and a line break, which must not end up in
        // the link's label.
        const LocalPage other = s.f.addPage(QUuid::createUuid(), PageKind::spec, u"Plan [v2]\nfinal"_s);
        s.open();
        s.view->showPageLinks();
        PageSearch *search = s.view->pageLinkSearch();
        QVERIFY(search);
        const QList<PageSummary> offered = search->results();
        QCOMPARE(offered.size(), 1); // the other product's page, not this one
        QCOMPARE(offered.first().id, other.id);
        // Puts the caret at the end of "uno", where the link is expected. Return in the search
        // field takes the first result.
        s.text()->setSelection({3, 0});
        QTest::keyClick(search->field(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(s.text()->text(), u"uno[Plan v2final]("_s + PageLink::url(other.id) + u')');
        QTRY_VERIFY(!s.view->pageLinkSearch());
    }

    void linkLabelsKeepTheMarkupValid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << u"captura 1"_s << u"captura 1"_s;
        QTest::newRow("brackets") << u"[borrador] v]2["_s << u"borrador v2"_s;
        // The Windows pair \r\n and the Unicode line separator U+2028 count as line breaks too,
        // and all are dropped without leaving a blank.
        QTest::newRow("line breaks") << u"uno\ndos\r\ntres\u2028"_s << u"unodostres"_s;
    }

    void linkLabelsKeepTheMarkupValid()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(LinkLabel::clean(text), label);
    }

    void clickedPageLinksOpenThePage()
    {
        ScreenFixture s;
        const LocalPage other = s.f.addPage(s.product.id, PageKind::doc, u"Otra"_s);
        s.open();
        s.f.state.setSelectedPageID(s.page.id);
        // This page exists, so the link in capitals further down can be ignored just for its
        // spelling and not for a missing page.
        const LocalPage third = s.f.addPage(s.product.id, PageKind::doc, u"Tercera"_s);
        s.view->open(PageLink::url(other.id));
        QTRY_COMPARE(s.f.state.selectedPageID(), std::optional<QUuid>(other.id));
        s.view->open(PageLink::url(QUuid::createUuid())); // not on this machine
        // Scheme and host count as written: this is no page link.
        s.view->open(u"TAVORN://PAGE/"_s + third.id.toString(QUuid::WithoutBraces).toUpper());
        // Opening a link takes effect later, so the event loop has to run before the unchanged
        // selection proves that both links were ignored.
        QCoreApplication::processEvents();
        QCOMPARE(s.f.state.selectedPageID(), std::optional<QUuid>(other.id));
    }

    void picture_data() { appearanceRows(); }

    void picture()
    {
        // Made before the fixture, so the appearance is in place when the widgets are created and
        // is taken down after they are gone.
        const PictureAppearance appearance;
        // The text mixes bold, headings, tasks, a link, a quote and a table, so that one picture
        // shows how these are all drawn.
        ScreenFixture s(PageKind::spec, u"Exportar a PDF"_s,
                        u"Los usuarios quieren **compartir** sus páginas fuera de la app.\n\n"
                        "## Problema\n\nHoy solo se puede copiar el texto.\n\n"
                        "## Requisitos\n\n- [x] Un botón en el menú\n- [ ] Márgenes y cabecera\n- Enlace a la "
                        "[guía](https://example.com)\n\n> Lo pidieron tres clientes en marzo.\n\n"
                        "| Formato | Estado |\n| --- | --- |\n| PDF | En curso |\n| HTML | Después |\n"_s);
        LocalPage page = s.stored();
        // In design, the spec shows its banner as well as its tabs; the number and area fill the
        // breadcrumb.
        page.status = PageStatus::design;
        page.number = 12;
        page.area = u"Exportación"_s;
        s.f.state.store()->put(page);
        s.open();
        s.type(QString());
        QTest::keyClick(s.text(), Qt::Key_Return);
        QTest::keyClicks(s.text(), u"Listo para revisar."_s);
        // Typing at the end may have scrolled the text down. Moving the caret to the start and
        // making it visible brings the top of the page back into the picture.
        s.text()->setSelection({0, 0});
        s.text()->ensureCursorVisible();
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(s.window, u"page-editor"_s));

        // A new page, titled and still empty, written by an agent.
        s.f.state.createPage(PageKind::decision);
        const QUuid created = *s.f.state.selectedPageID();
        LocalPage written = s.f.page(created);
        written.writtenBy = u"Claude"_s;
        // The author is stored before the page is opened, so the second picture has the review
        // pill from the start.
        s.f.state.store()->put(written);
        s.close();
        s.open(created);
        QTest::keyClicks(s.view->column()->titleField(), u"Formato del informe"_s);
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(s.window, u"page-editor-new"_s));
    }
};

TAVORN_TEST_MAIN(PageEditorTest)
#include "tst_pageeditor.moc"
