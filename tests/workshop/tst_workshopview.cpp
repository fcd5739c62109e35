// The workshop screen through its widgets, on a real worktree: the bar, the
// panes, "Guardar", the discard confirmation, a long conversation made
// lazily, and pictures in both appearances.
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "ChildWidget.h"
#include "GitRepositories.h"
#include "PixelCount.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "workshop/WorkshopChangesPane.h"
#include "workshop/WorkshopChatList.h"
#include "workshop/WorkshopChatPane.h"
#include "workshop/WorkshopDiffView.h"
#include "workshop/WorkshopSpecPane.h"
#include "workshop/WorkshopState.h"
#include "workshop/WorkshopView.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// The branch that the fixture creates in git, records in the workshop and that the tests expect in
// texts, so the three stay equal.
const QString branch = u"tavorn/s-7-exportar-a-csv"_s;

// A product with one spec and a workshop on a real git worktree. The members are built in the
// order they are declared: the spec needs the product, and makeWorkshop() reads spec, repo and
// folder, so moving workshop above them would hand it unbuilt values.
struct ScreenFixture
{
    StateFixture f;
    Product product = f.openWithProduct();
    LocalPage spec = addSpec();
    // A fresh UUID in the name gives each fixture its own repository, so worktrees left by one
    // test cannot clash with the next.
    QString repo = QDir::home().filePath(u"repo-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QString folder = repo + u"-worktree"_s;
    Workshop workshop = makeWorkshop();

    // The counts in leftPane() depend on this text: three headings, one ticked and one open task,
    // one bullet and one plain line with a link. Adding a line of one of those kinds here changes
    // what that test must expect.
    LocalPage addSpec()
    {
        LocalPage page = f.addPage(product.id, PageKind::spec, u"Exportar a CSV"_s);
        page.number = 7;
        page.status = PageStatus::build;
        page.content
            = u"# Exportar a CSV\n\n## Criterios\n- [x] Exporta las filas\n  - [ ] Con **cabecera**\n"
              "- Un botón en `Ajustes`\n## Decidido mientras se construye\nSe usa [la guía](https://ejemplo.es)."_s;
        // The page is changed after addPage() returned it, so it is put into the store again for
        // the view to read number, status and content.
        f.state.store()->put(page);
        return page;
    }

    // Order matters to git: the identity must be set before the commit, and the commit must exist
    // before a worktree can branch from it.
    Workshop makeWorkshop()
    {
        QDir().mkpath(repo);
        GitRepositories::git(repo, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        GitRepositories::git(repo, {u"config"_s, u"user.email"_s, u"ana@ejemplo.es"_s});
        GitRepositories::git(repo, {u"config"_s, u"user.name"_s, u"Ana"_s});
        GitRepositories::commit(repo, u"a.txt"_s, u"uno"_s);
        GitRepositories::git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, branch, folder});
        Workshop w;
        w.specID = spec.id;
        w.folder = folder;
        w.branch = branch;
        // The commit the branch starts from. The output of git ends in a newline, which must go
        // before the hash is used as a base.
        w.base = GitRepositories::git(folder, {u"rev-parse"_s, u"HEAD"_s}).trimmed();
        w.messages = {Workshop::Message(false, u"Hazlo con una cabecera"_s),
                      Workshop::Message(true, u"Listo: añado **la cabecera** en `export.ts`."_s,
                                        {u"Editando a.txt"_s, u"$ npm test"_s})};
        // The workshop is registered under the spec's ID, the key with which the views in these
        // tests are opened.
        f.state.workshop().setWorkshops({{spec.id, w}});
        return w;
    }

    // Changes the worktree on disk without committing. Against the base this counts as one line
    // added and none removed, the {1, 0} that changesAndSave() compares. An open view has to
    // reload to see it.
    void edit() { GitRepositories::write(folder + u"/a.txt"_s, "uno\ndos\n"); }
};

// Reads a label's whole text. An elided label may show a shortened form when the window is narrow,
// so it is looked for first and asked for its full text; other labels go through child().
QString labelText(QWidget &view, const QString &name)
{
    if (auto *elided = view.findChild<ElidedLabel *>(name))
        return elided->fullText();
    return child<QLabel>(view, name)->text();
}

} // namespace

// Each slot builds its own fixture and view, so no state passes from one test to another. QTRY
// macros are used where the view answers through the event loop, plain ones where the result must
// already be there.
class WorkshopViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A random ID has no workshop, so the view must show its missing notice in place of the
    // content, and the button there must lead back to the board.
    void withoutWorkshop()
    {
        StateFixture f;
        f.openWithProduct();
        WorkshopView view(f.state, QUuid::createUuid());
        view.resize(1200, 700);
        view.show();
        QVERIFY(child<QWidget>(view, u"workshopMissing"_s)->isVisible());
        QVERIFY(!view.findChild<QWidget *>(u"workshopContent"_s));
        QTest::mouseClick(child<StyledButton>(view, u"toBoard"_s), Qt::LeftButton);
        QTRY_COMPARE(f.state.screen(), AppScreen::board());
    }

    // The bar's texts, its buttons while this or another workshop's turn
    // runs, and "Ver el PR" once an address is known.
    void bar()
    {
        ScreenFixture s;
        // A share of 0.375 is 37.5 %, which the bar must show rounded up as 38 %.
        s.f.state.ai().setClaudeUsage(ClaudeUsage{ClaudeUsage::Window{0.375, {}}, std::nullopt, {}});
        WorkshopView view(s.f.state, s.spec.id);
        view.resize(1300, 700);
        view.show();
        QCOMPARE(labelText(view, u"workshopCode"_s), u"S-7"_s);
        QCOMPARE(labelText(view, u"workshopTitle"_s), u"Exportar a CSV"_s);
        QCOMPARE(labelText(view, u"workshopBadge"_s), PageStatus(PageStatus::build).label());
        QCOMPARE(labelText(view, u"workshopBranch"_s), branch);
        QCOMPARE(labelText(view, u"workshopUsage"_s), u"◔ 38 % de tu plan"_s);
        auto *publish = child<StyledButton>(view, u"publishWorkshop"_s);
        auto *viewPR = child<StyledButton>(view, u"viewPR"_s);
        QVERIFY(publish->isVisible() && !viewPR->isVisible());
        // Nothing changed yet: nothing to publish.
        QTRY_VERIFY(child<QLabel>(view, u"noChanges"_s)->isVisible());
        // The wait for the empty notice comes first: only then is the list of changes known, and
        // the disabled button means no changes rather than not loaded yet.
        QVERIFY(!publish->isEnabled());
        s.edit();
        // The edit happened behind the view's back, so the list is reloaded and awaited here; the
        // button is then checked without a retry.
        blockingWait(view.changesPane()->reloadChanges());
        QVERIFY(publish->isEnabled());

        const QStringList waiting = {u"tryWorkshop"_s, u"saveWorkshop"_s, u"publishWorkshop"_s, u"discardWorkshop"_s};
        s.f.state.workshop().setWorkshopRunning(QUuid::createUuid());
        // Pending events run before the check, so a wrong reaction to the other workshop's turn
        // would already show. A retrying check would pass at once and prove less.
        QCoreApplication::processEvents();
        for (const QString &name : waiting)
            QVERIFY2(child<StyledButton>(view, name)->isEnabled(), qPrintable(name));
        s.f.state.workshop().setWorkshopRunning(s.spec.id);
        // Waits for one button to follow the turn; the loop after it then checks all four without
        // waiting, so they must change together.
        QTRY_VERIFY(!child<StyledButton>(view, u"tryWorkshop"_s)->isEnabled());
        for (const QString &name : waiting)
            QVERIFY2(!child<StyledButton>(view, name)->isEnabled(), qPrintable(name));
        QVERIFY(child<StyledButton>(view, u"stopTurn"_s)->isVisible());
        QVERIFY(!child<StyledButton>(view, u"sendMessage"_s)->isVisible());

        // A copy of the workshop that differs in its address alone, so the swap of the two buttons
        // can come from nothing else.
        Workshop published = s.workshop;
        published.prURL = u"https://github.com/ana/alfa/pull/12"_s;
        s.f.state.workshop().setWorkshops({{s.spec.id, published}});
        QTRY_VERIFY(viewPR->isVisible());
        QVERIFY(viewPR->isEnabled());
        QVERIFY(!publish->isVisible());
        QCOMPARE(viewPR->toolTip(), u"https://github.com/ana/alfa/pull/12"_s);
        // Ends the turn before the view and the fixture are destroyed.
        s.f.state.workshop().setWorkshopRunning(std::nullopt);
    }

    // One edited file with its diff, selected without a click; "Guardar"
    // answers under the conversation and keeps the file listed; a second
    // "Guardar" finds nothing new.
    void changesAndSave()
    {
        ScreenFixture s;
        s.edit();
        WorkshopView view(s.f.state, s.spec.id);
        view.resize(1300, 700);
        view.show();
        auto *pane = view.changesPane();
        QTRY_COMPARE(labelText(view, u"changesHeader"_s), u"CAMBIOS · 1 archivo"_s);
        // Nothing was clicked: the first file is selected by the pane itself.
        QCOMPARE(pane->selectedFile(), std::optional(u"a.txt"_s));
        QTRY_VERIFY(!pane->diffView()->lines().isEmpty());
        const QList<WorkshopDiffLines::Line> lines = pane->diffView()->lines();
        // The added line keeps its plus sign and is green, while the header line that git writes
        // before a file's hunks is left out.
        QVERIFY(std::ranges::any_of(lines, [](const auto &l) { return l.text == u"+dos" && l.color == Theme::green; }));
        QVERIFY(std::ranges::none_of(lines, [](const auto &l) { return l.text.startsWith(u"diff "_s); }));

        // The spy is made before the click, so a signal sent early is not lost.
        QSignalSpy saved(&view, &WorkshopView::saved);
        QTest::mouseClick(child<StyledButton>(view, u"saveWorkshop"_s), Qt::LeftButton);
        // Saving runs real git commands, hence the long limit of 30 seconds; wait() returns as
        // soon as the signal comes.
        QVERIFY(saved.wait(30'000));
        // The note is checked twice: first the value held by the chat pane, then, with a retry,
        // the label that draws it.
        QCOMPARE(view.chatPane()->note(), std::optional(u"Guardado en la rama "_s + branch + u"."_s));
        QTRY_COMPARE(labelText(view, u"note"_s), u"Guardado en la rama "_s + branch + u"."_s);
        // The commit does not empty the list, because the file still differs from the workshop's
        // base: one line added, none removed.
        QCOMPARE(pane->changes(), (QList<WorkshopChange>{{u"a.txt"_s, 1, 0}}));
        QCOMPARE(pane->selectedFile(), std::optional(u"a.txt"_s));

        // Called directly this time. The worktree equals its last commit now, so the signal must
        // still come but with the other answer.
        view.save();
        QVERIFY(saved.wait(30'000));
        QCOMPARE(view.chatPane()->note(), std::optional(u"No hay cambios nuevos que guardar."_s));

        // Another workshop's turn leaves the answer; a later turn of this
        // one, started from the bar, ends it.
        s.f.state.workshop().setWorkshopRunning(QUuid::createUuid());
        // Gives the view its chance to drop the note wrongly before the note is checked.
        QCoreApplication::processEvents();
        QVERIFY(view.chatPane()->note());
        s.f.state.workshop().setWorkshopRunning(s.spec.id);
        // The label may be deleted or merely hidden, and both count as gone.
        QTRY_VERIFY(!view.findChild<QLabel *>(u"note"_s) || !view.findChild<QLabel *>(u"note"_s)->isVisible());
        QCOMPARE(view.chatPane()->note(), std::nullopt);
        s.f.state.workshop().setWorkshopRunning(std::nullopt);
    }

    // An untouched worktree: the header carries no count, no file is selected and the diff stays
    // hidden behind the notice.
    void noChanges()
    {
        ScreenFixture s;
        WorkshopView view(s.f.state, s.spec.id);
        view.show();
        auto *empty = child<QLabel>(view, u"noChanges"_s);
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(labelText(view, u"changesHeader"_s), u"CAMBIOS"_s);
        QVERIFY(!view.changesPane()->selectedFile());
        QVERIFY(!view.changesPane()->diffView()->isVisible());
    }

    // "Cancelar" keeps everything; the confirmation names the branch.
    void discardAsksFirst()
    {
        ScreenFixture s;
        s.edit();
        WorkshopView view(s.f.state, s.spec.id);
        view.show();
        QTest::mouseClick(child<StyledButton>(view, u"discardWorkshop"_s), Qt::LeftButton);
        // The click returns while the box is still open, so the test can read it and press its
        // buttons; a box that blocked in its own loop would hang here.
        QMessageBox *box = view.confirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), u"¿Descartar este trabajo?"_s);
        QCOMPARE(box->findChild<QPushButton *>(u"confirmDiscard"_s)->text(), u"Descartar la rama "_s + branch);
        QTest::mouseClick(box->findChild<QPushButton *>(u"cancelDiscard"_s), Qt::LeftButton);
        // The box goes away through the event loop, so its disappearance is awaited before looking
        // at what was kept.
        QTRY_VERIFY(!view.confirmation());
        QVERIFY(s.f.state.workshop().workshop(s.spec.id));
        QVERIFY(QFile::exists(s.folder + u"/a.txt"_s));
        // The workshop and the file could survive a reset of the worktree, so the uncommitted edit
        // itself is checked too.
        QCOMPARE(GitRepositories::git(s.folder, {u"diff"_s, u"--stat"_s}).isEmpty(), false);
    }

    // A spec's lines: headings, tasks, bullets with inline Markdown; a
    // change with its too-big box, gone when the flag is cleared.
    void leftPane()
    {
        ScreenFixture s;
        WorkshopView view(s.f.state, s.spec.id);
        view.show();
        QWidget *pane = view.specPane();
        const QList<QLabel *> headings = pane->findChildren<QLabel *>(u"heading"_s);
        // The title, "Criterios" and "Decidido mientras se construye", in the order of the text.
        QCOMPARE(headings.size(), 3);
        QCOMPARE(headings[2]->text(), u"Decidido mientras se construye"_s);
        QCOMPARE(pane->findChildren<QWidget *>(u"doneTask"_s).size(), 1);
        QCOMPARE(pane->findChildren<QWidget *>(u"openTask"_s).size(), 1);
        const QLabel *bullet = pane->findChild<QLabel *>(u"bullet"_s);
        // Backticks have become a code element and the dash a bullet sign; the link below has
        // likewise become an anchor.
        QVERIFY(bullet->text().contains(u"• Un botón en <code>Ajustes</code>"_s));
        QVERIFY(pane->findChild<QLabel *>(u"plain"_s)->text().contains(u"<a href=\"https://ejemplo.es\">"_s));

        LocalPage change = s.spec;
        change.content = u"> Cambio pedido a Tavorn.\n\nUna pantalla nueva\n"_s;
        // The same page gets new content under the same ID, so the open view must redraw it rather
        // than show another page.
        s.f.state.store()->put(change);
        Workshop big = s.workshop;
        big.tooBig = true;
        s.f.state.workshop().setWorkshops({{s.spec.id, big}});
        QTRY_VERIFY(pane->findChild<QWidget *>(u"tooBig"_s));
        QCOMPARE(labelText(view, u"workshopBadge"_s), u"Cambio"_s);
        QVERIFY(pane->findChild<StyledButton *>(u"toIdea"_s));
        // Puts back the workshop without the flag while the page keeps its new content, so the box
        // must depend on the flag.
        s.f.state.workshop().setWorkshops({{s.spec.id, s.workshop}});
        QTRY_VERIFY(!pane->findChild<QWidget *>(u"tooBig"_s) || !pane->findChild<QWidget *>(u"tooBig"_s)->isVisible());
    }

    // Two thousand messages open with widgets for the top of the list only;
    // a growing last reply scrolls to the end and remakes its bubble alone.
    void longConversation()
    {
        ScreenFixture s;
        Workshop w = s.workshop;
        w.messages.clear();
        // Odd messages carry the flag true, so the two sides alternate and the last one, 1999, is
        // a reply.
        for (int i = 0; i < 2000; ++i)
            w.messages.append(Workshop::Message(i % 2 == 1, u"Mensaje %1 con algo de texto"_s.arg(i)));
        s.f.state.workshop().setWorkshops({{s.spec.id, w}});
        WorkshopView view(s.f.state, s.spec.id);
        view.resize(1300, 700);
        view.show();
        WorkshopChatList *list = view.chatPane()->list();
        QCOMPARE(list->entries().size(), 2000);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        // The bound is loose on purpose of the window's height: what matters is that the number of
        // widgets stays far below 2000.
        QVERIFY2(list->shownWidgets().size() < 120, qPrintable(QString::number(list->shownWidgets().size())));
        // Kept for its address alone. Once the list has scrolled the widget may be deleted, so it
        // is compared but must not be used.
        QWidget *first = list->shownWidgets().first();

        // Only the text of the last message grows; the count stays at 2000.
        w.messages.last().text += u"\n\nY sigue."_s;
        s.f.state.workshop().setWorkshops({{s.spec.id, w}});
        QTRY_COMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        // Without this check the comparison above would also pass for a list that cannot scroll,
        // where both values are 0.
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        QVERIFY(!list->shownWidgets().contains(first));
        const QList<QLabel *> texts = list->shownWidgets().last()->findChildren<QLabel *>(u"messageText"_s);
        // A single text label shows that the bubble was replaced and not given a second text
        // beside the old one.
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first()->text().contains(u"Y sigue."_s));
    }

    // Switched from light to dark while the screen shows, what was typed in
    // the message field is drawn in the dark appearance's text colour.
    void typedMessageFollowsTheAppearance()
    {
        // The light appearance is set before the fixture and the view exist, so the widgets start
        // out light and the switch happens while they are shown.
        const PictureAppearance light(Appearance::light);
        ScreenFixture s;
        WorkshopView view(s.f.state, s.spec.id);
        view.resize(1300, 700);
        view.show();
        GrowingTextField *field = view.chatPane()->field();
        QTest::keyClicks(field, u"Y que exporte las columnas ocultas"_s);
        UserDefaults::standard().setValue(Appearance::key(), Appearance(Appearance::dark).rawValue());
        // Compared right after the setting is written, with no events run between, so the palette
        // must follow at once.
        QCOMPARE(field->palette().color(QPalette::Text), Theme::color(Theme::text, Appearance::dark));
        QCoreApplication::processEvents();
        const QImage picture = field->grab().toImage();
        // Lightness runs from 0 to 255. On the dark ground the light text lies above 150, while
        // text still drawn in the light appearance's dark colour would hardly be counted.
        const int lightPixels = countPixels(picture, picture.rect(), [](QColor c) { return c.lightness() > 150; });
        // The text's, far more than the caret's.
        QVERIFY2(lightPixels > 100, qPrintable(QString::number(lightPixels)));
    }

    void pictures_data() { appearanceRows(); }
    void pictures()
    {
        // Comes before the view, so the widgets are built in the appearance of the current row.
        const PictureAppearance appearance;
        ScreenFixture s;
        s.edit();
        s.f.state.ai().setClaudeUsage(ClaudeUsage{ClaudeUsage::Window{0.375, {}}, std::nullopt, {}});
        WorkshopView view(s.f.state, s.spec.id);
        view.resize(1400, 760);
        view.show();
        // The diff loads after the window is shown; without the wait the picture could be taken
        // with an empty pane.
        QTRY_VERIFY(!view.changesPane()->diffView()->lines().isEmpty());
        QVERIFY(appearance.save(view, u"workshop"_s));
    }
};

TAVORN_TEST_MAIN(WorkshopViewTest)
#include "tst_workshopview.moc"
