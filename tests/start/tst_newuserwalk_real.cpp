// What a new user does first, offscreen through the real screens: signing
// up, the welcome, the first product started as an idea, one turn of the
// interview with the real Claude Code and the scripted model, and the idea
// page it wrote; a picture of each screen.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "ShellFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "editor/PageEditorView.h"
#include "platform/Uuid.h"
#include "pm/InterviewModel.h"
#include "pm/InterviewSheet.h"
#include "start/WelcomeView.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"

#include <QDialog>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;

namespace {

using Screen = RootContent::Screen;

// The one visible widget of that type and name anywhere in the application.
template <typename T> T *shown(const QString &name = {})
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (T *candidate : top->findChildren<T *>(name)) {
            if (candidate->isVisible())
                return candidate;
        }
    }
    return nullptr;
}

bool save(QWidget *widget, const QString &name)
{
    return widget && widget->grab().save(outputDir() + u"/walk-"_s + name + u".png"_s);
}

} // namespace

class NewUserWalkTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    void signUpToTheIdeaPage()
    {
        ShellFixture f;
        ClaudeCode::Setup setup;
        setup.installLocations = {realClaudePath()};
        f.state->ai().setClaudeSetup(setup);
        f.start();
        QCOMPARE(f.screen(), Screen::login);

        // Signing up.
        f.click(u"toggleCreating"_s);
        f.type(u"email"_s, u"marta@example.com"_s);
        f.type(u"password"_s, u"una-clave-larga-1"_s);
        QVERIFY(save(f.root.get(), u"1-sign-up"_s));
        f.click(u"submit"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 20'000);

        // The welcome covers the first product's screen; "Saltar" leaves it.
        QTRY_VERIFY(f.root->welcome()->dialog());
        auto *welcome = f.root->welcome()->dialog()->findChild<WelcomeView *>();
        QVERIFY(welcome);
        QVERIFY(save(f.root->welcome()->dialog(), u"2-welcome"_s));
        welcome->findChild<StyledButton *>(u"welcomeBack"_s)->click();
        QTRY_VERIFY(!f.root->welcome()->dialog());

        // The form reads the engine: the real program, signed in.
        QTRY_VERIFY_WITH_TIMEOUT(f.state->ai().claudeStatus() && f.state->ai().claudeStatus()->loggedIn, 40'000);
        QVERIFY(save(f.root.get(), u"3-first-product"_s));
        f.click(u"ideaCard"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::main, 20'000);
        const Product idea = *f.state->selectedProduct();
        QCOMPARE(idea.name, u"Idea sin nombre"_s);

        // The interview opens over the main window.
        QTRY_VERIFY(shown<InterviewSheet>());
        InterviewSheet *sheet = shown<InterviewSheet>();
        QVERIFY(save(sheet->window(), u"4-interview"_s));
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(u"mcp__tavorn__create_page"_s,
                                   {{u"title"_s, u"Menús de la semana"_s},
                                    {u"kind"_s, u"spec"_s},
                                    {u"status"_s, u"research"_s},
                                    {u"product"_s, Uuid::lower(idea.id)},
                                    {u"content"_s, u"## Resumen\n\nPlanificar los menús de casa en cinco minutos."_s}}),
            AnthropicTurn::text(u"Lo apunto. ¿Quién cocina en casa y cuándo decide qué comer?\n[[S-1]]"_s),
        }});
        auto *field = sheet->findChild<GrowingTextField *>(u"interviewDraft"_s);
        field->setFocus();
        field->insertPlainText(
            u"Una app que planifica los menús de la semana para familias con prisa."_s); // typed: keyClicks takes ASCII
                                                                                         // only
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->model().thinking(), 180'000);
        QCOMPARE(sheet->model().messages().last().text,
                 u"Lo apunto. ¿Quién cocina en casa y cuándo decide qué comer?"_s);
        auto *openPage = sheet->findChild<StyledButton *>(u"interviewOpenPage"_s);
        QTRY_VERIFY_WITH_TIMEOUT(openPage->isVisible(), 20'000);
        QCOMPARE(openPage->text(), u"Ver S-1"_s);
        QVERIFY(save(sheet->window(), u"5-interview-turn"_s));

        // "Ver S-1": the idea page the interview wrote.
        openPage->click();
        QTRY_VERIFY(!f.state->sheets().showingInterview());
        QTRY_VERIFY(shown<PageEditorView>());
        const LocalPage page = f.state->store()->pages().value(*f.state->selectedPageID());
        QCOMPARE(page.title, u"Menús de la semana"_s);
        QCOMPARE(page.number, std::optional<int>(1));
        QVERIFY(save(f.root->window(), u"6-idea-page"_s));
    }
};

TAVORN_TEST_MAIN(NewUserWalkTest)
#include "tst_newuserwalk_real.moc"
