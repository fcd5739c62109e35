// The workshop as a new person meets it, through the main window: a change
// asked for with Ctrl+Shift+N and "Hacerlo ahora", the real Claude Code
// (driven by the stand-in's scripted model) writing a file in the worktree,
// the change and its diff on the screen, "Guardar", and "Subir y abrir PR"
// pushing to the bare origin until "Ver el PR" shows; pictures of each step,
// in each appearance.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "AppearancePictures.h"
#include "ChildWidget.h"
#include "ClaudeFixture.h"
#include "GitRepositories.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "pm/PMState.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/window/MainView.h"
#include "workshop/RequestChangeSheet.h"
#include "workshop/WorkshopChangesPane.h"
#include "workshop/WorkshopChatList.h"
#include "workshop/WorkshopChatPane.h"
#include "workshop/WorkshopDiffView.h"
#include "workshop/WorkshopState.h"
#include "workshop/WorkshopView.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;

namespace {

const QString request = u"Pon el boton de guardar en verde"_s;

AnthropicTurn bash(const QString &command)
{
    return AnthropicTurn::toolUse(u"Bash"_s, {{u"command"_s, command}, {u"description"_s, u"orden"_s}});
}

} // namespace

class WorkshopScreenRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    void aChangeFromTheSheetToItsPullRequest_data() { appearanceRows(); }
    void aChangeFromTheSheetToItsPullRequest()
    {
        const PictureAppearance appearance;
        const auto picture = [&appearance](QWidget &window, const QString &step) {
            return appearance.save(window, u"workshopscreen-"_s + step);
        };
        GitRepositories repos;
        SessionFixture f;
        const QString clone = repos.home() + u"/code/app"_s;
        repos.makeRemote(u"acme/app"_s);
        QDir(clone).removeRecursively();
        repos.clone(u"acme/app"_s, clone);
        f.start();
        f.state->setSelectedProductID(f.product.id);
        // The window's reviews would take the scripted model's turns.
        f.state->pm().setPmAutoReview(false);
        f.state->pm().setPmAutoDaily(false);
        f.state->pm().setRepoFolder(clone, f.product.id);
        f.state->ai().setClaudeStatus(ClaudeFixture::signedIn());
        f.state->ai().setClaudeUsage(ClaudeUsage{ClaudeUsage::Window{0.375, {}}, std::nullopt, {}});

        MainView window(*f.state);
        window.resize(1400, 820);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Ctrl+Shift+N opens the sheet.
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = [&window]() -> QDialog * {
            for (SheetPresenter *presenter : window.presenters()) {
                if (presenter->name() == u"requestChange" && presenter->dialog() && presenter->dialog()->isVisible())
                    return presenter->dialog();
            }
            return nullptr;
        }()));
        auto *sheet = dialog->findChild<RequestChangeSheet *>();
        QVERIFY(sheet);
        // Claude Code's turns run in the worktree: the file lands there.
        m_claude.anthropic().setScript(AnthropicScript{{
            bash(u"python3 -c \"open('boton.css', 'w').write('boton { color: green; }\\n')\""_s),
            AnthropicTurn::text(u"Hecho: el botón de guardar ya es **verde**, en `boton.css`."_s),
        }});
        QTest::keyClicks(child<GrowingTextField>(*sheet, u"requestField"_s), request);
        QVERIFY(picture(*dialog, u"1-request"_s));
        auto *doNow = child<StyledButton>(*sheet, u"doNow"_s);
        QVERIFY(doNow->isEnabled());
        QTest::mouseClick(doNow, Qt::LeftButton);

        // The workshop opens on the request and the opening turn writes the
        // file; its changes show once the turn ends.
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<WorkshopView *>(), 60'000);
        WorkshopView *view = window.findChild<WorkshopView *>();
        QTRY_VERIFY_WITH_TIMEOUT(f.state->workshop().workshopRunning(), 60'000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->workshop().workshopRunning(), 240'000);
        const Workshop workshop = *f.state->workshop().workshop(f.state->workshop().workshops().keys().first());
        const QString worktree = workshop.folder;
        QVERIFY(workshop.branch.startsWith(u"tavorn/"_s));
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(*view, u"changesHeader"_s)->text(), u"CAMBIOS · 1 archivo"_s, 30'000);
        QTRY_VERIFY(std::ranges::any_of(view->changesPane()->diffView()->lines(),
                                        [](const auto &line) { return line.text == u"+boton { color: green; }"; }));
        QCOMPARE(child<QLabel>(*view, u"workshopBadge"_s)->text(), u"Cambio"_s);
        QCOMPARE(child<QLabel>(*view, u"workshopUsage"_s)->text(), u"◔ 38 % de tu plan"_s);
        QStringList bubbles;
        for (QWidget *shown : view->chatPane()->list()->shownWidgets()) {
            if (auto *text = shown->findChild<QLabel *>(u"messageText"_s))
                bubbles.append(QTextDocumentFragment::fromHtml(text->text()).toPlainText());
        }
        QCOMPARE(bubbles, QStringList({request, u"Hecho: el botón de guardar ya es verde, en boton.css."_s}));
        QVERIFY(!QFileInfo::exists(clone + u"/boton.css"_s));
        // Open fault: a long tool line is cut, and at the smallest window
        // the changes pane (400 wide) and the bar's buttons do not fit.
        QVERIFY(picture(window, u"2-changed"_s));

        // "Guardar" commits on the branch and says so under the conversation.
        QSignalSpy saved(view, &WorkshopView::saved);
        QTest::mouseClick(child<StyledButton>(*view, u"saveWorkshop"_s), Qt::LeftButton);
        QVERIFY(saved.wait(60'000));
        QCOMPARE(view->chatPane()->note(), std::optional(u"Guardado en la rama "_s + workshop.branch + u"."_s));
        QCOMPARE(GitRepositories::git(worktree, {u"status"_s, u"--porcelain"_s}), QString());
        QVERIFY(picture(window, u"3-saved"_s));

        // "Subir y abrir PR": Claude Code pushes the branch and ends with the
        // pull request's address, which the bar then offers.
        m_claude.anthropic().setScript(AnthropicScript{{
            bash(u"git push -q -u origin "_s + workshop.branch),
            AnthropicTurn::text(u"PR abierto: https://github.com/acme/app/pull/5"_s),
        }});
        auto *publish = child<StyledButton>(*view, u"publishWorkshop"_s);
        QVERIFY(publish->isVisible());
        QTest::mouseClick(publish, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.state->workshop().workshopRunning(), 60'000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->workshop().workshopRunning(), 240'000);
        auto *viewPR = child<StyledButton>(*view, u"viewPR"_s);
        QTRY_VERIFY(viewPR->isVisible());
        QVERIFY(!publish->isVisible());
        QCOMPARE(viewPR->toolTip(), u"https://github.com/acme/app/pull/5"_s);
        const QString remote = repos.remotePath(u"acme/app"_s);
        QCOMPARE(GitRepositories::git(remote, {u"show"_s, workshop.branch + u":boton.css"_s}),
                 u"boton { color: green; }\n"_s);
        QCOMPARE(GitRepositories::git(clone, {u"branch"_s, u"--show-current"_s}).trimmed(), u"main"_s);
        QVERIFY(picture(window, u"4-published"_s));
        QTest::mouseClick(viewPR, Qt::LeftButton);
        QCOMPARE(f.opened, QList<QUrl>({QUrl(u"https://github.com/acme/app/pull/5"_s)}));
        window.hide();
    }
};

TAVORN_TEST_MAIN(WorkshopScreenRealTest)
#include "tst_workshopscreen_real.moc"
