// The idea interview on screen, end to end: the real Claude Code program,
// the scripted model of the Anthropic stand-in and the local backend's MCP
// endpoint. Two turns write and name the idea page, a name is chosen (once
// refused by the backend) and "Ver S-1" opens the page; with pictures.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "pm/InterviewModel.h"
#include "pm/InterviewSheet.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/window/MainView.h"

#include <QDialog>
#include <QJsonArray>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

namespace {

QStringList visibleNames(const QWidget &sheet)
{
    QStringList names;
    for (const StyledButton *button : sheet.findChildren<StyledButton *>(u"interviewName"_s)) {
        if (button->isVisibleTo(&sheet))
            names.append(button->text());
    }
    return names;
}

// The text of the last message on screen.
QString lastShown(const QWidget &sheet)
{
    const QList<QLabel *> texts = sheet.findChildren<QLabel *>(u"messageText"_s);
    return texts.isEmpty() ? QString() : texts.last()->text();
}

} // namespace

class InterviewRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    void anIdeaTalkedThrough()
    {
        const PictureAppearance appearance(Appearance::dark);
        SessionFixture f(SessionFixture::Options{.withProduct = false});
        const Product idea = f.server.addProduct(u"Idea sin nombre"_s);
        f.start();
        f.state->setSelectedProductID(idea.id);
        f.state->ai().setClaudeStatus(ClaudeFixture::signedIn());
        MainView view(*f.state);
        view.resize(1000, 760);
        view.show();
        f.state->sheets().setShowingInterview(true);
        QPointer<QDialog> dialog;
        for (SheetPresenter *presenter : view.presenters()) {
            if (presenter->name() == u"interview"_s)
                dialog = presenter->dialog();
        }
        QVERIFY(dialog);
        auto *sheet = dialog->findChild<InterviewSheet *>();
        QVERIFY(sheet);
        auto *field = sheet->findChild<GrowingTextField *>(u"interviewDraft"_s);
        auto *send = sheet->findChild<StyledButton *>(u"interviewSend"_s);
        auto *openPage = sheet->findChild<StyledButton *>(u"interviewOpenPage"_s);
        QVERIFY(!send->isEnabled());

        // The first turn: the page is written, the answer names a code in
        // passing before its own and offers names.
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(u"mcp__tavorn__create_page"_s,
                                   {{u"title"_s, u"Gastos sin olvidos"_s},
                                    {u"kind"_s, u"spec"_s},
                                    {u"status"_s, u"research"_s},
                                    {u"product"_s, Uuid::lower(idea.id)},
                                    {u"content"_s, u"## Resumen\n\nQue los autónomos no olviden un gasto."_s}}),
            AnthropicTurn::text(u"Entendido: que **no se olviden** de sus gastos. Como en [[D-3]], ¿qué hacen hoy?\n"
                                "[[Nombres: Alba |  Brisa | | Cumbre | Duna | Eco]]\n[[S-12]]"_s),
        }});
        qsizetype calls = m_claude.modelCallCount();
        field->setFocus();
        field->insertPlainText(
            u"Una app para que los autónomos apunten sus gastos."_s); // typed: keyClicks takes ASCII only
        QVERIFY(send->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(sheet->model().thinking());
        QVERIFY(!send->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->model().thinking(), 180'000);

        const QString firstTranscript = u"Tavorn: "_s + InterviewModel::opening
            + u"\n\nPersona: Una app para que los autónomos apunten sus gastos."_s;
        const QString firstPrompt = InterviewModel::prompt(u"Idea sin nombre"_s, firstTranscript,
                                                           InterviewModel::pageLine(std::nullopt), true);
        QVERIFY(m_claude.promptsSince(calls).contains(firstPrompt));
        QVERIFY(firstPrompt.contains(u"4. El producto aún no tiene nombre."_s));
        const QString firstAnswer = u"Entendido: que **no se olviden** de sus gastos. Como en , ¿qué hacen hoy?\n"
                                    "\n[[S-12]]"_s;
        QCOMPARE(sheet->model().messages().last(), (InterviewMessage{true, firstAnswer}));
        QVERIFY2(lastShown(*sheet).contains(u"<b>no se olviden</b>"_s), qPrintable(lastShown(*sheet)));
        QCOMPARE(sheet->model().pageCode(), u"D-3"_s);
        QTRY_COMPARE(visibleNames(*sheet), (QStringList{u"Alba"_s, u"Brisa"_s, u"Cumbre"_s, u"Duna"_s}));
        QVERIFY(!openPage->isVisibleTo(sheet)); // no page D-3
        PictureAppearance::settle(*dialog);
        QVERIFY(appearance.save(*sheet, u"interview-names"_s));

        // A refused rename says why and keeps the names; the next one renames.
        f.server.backend.faults().failNext(u"PATCH /rest/v1/products"_s, 500,
                                           QJsonObject{{u"message"_s, u"El servidor no responde."_s}});
        const qsizetype patches = f.server.requests(u"PATCH"_s, u"/rest/v1/products"_s).size();
        sheet->findChildren<StyledButton *>(u"interviewName"_s).first()->click();
        QTRY_VERIFY(!sheet->model().renaming());
        QCOMPARE(f.server.requests(u"PATCH"_s, u"/rest/v1/products"_s).size(), patches + 1);
        QVERIFY(!sheet->model().messages().last().text.startsWith(u"Hecho"_s));
        QCOMPARE(visibleNames(*sheet).size(), 4);
        QCOMPARE(f.state->selectedProduct()->name, u"Idea sin nombre"_s);
        sheet->findChildren<StyledButton *>(u"interviewName"_s).first()->click();
        QTRY_VERIFY(!sheet->model().renaming());
        QCOMPARE(f.server.requests(u"PATCH"_s, u"/rest/v1/products"_s).size(), patches + 2);
        QCOMPARE(sheet->model().messages().last().text, u"Hecho: tu producto ya se llama **Alba**."_s);
        QVERIFY(lastShown(*sheet).contains(u"<b>Alba</b>"_s));
        QVERIFY(visibleNames(*sheet).isEmpty());
        QCOMPARE(f.state->selectedProduct()->name, u"Alba"_s);

        // The second turn carries the whole conversation and the code, and
        // no longer asks for names; its answer ends with the page's code.
        m_claude.anthropic().setScript(AnthropicScript{{AnthropicTurn::text(u"Bien. ¿Por qué ahora?\n[[S-1]]"_s)}});
        calls = m_claude.modelCallCount();
        field->insertPlainText(u"Hoy lo apuntan en papel y lo pierden."_s); // typed: keyClicks takes ASCII only
        send->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->model().thinking(), 180'000);
        const QStringList second = m_claude.promptsSince(calls);
        const auto secondPrompt = std::ranges::find_if(
            second, [](const QString &text) { return text.startsWith(u"Eres Tavorn, el PM senior"_s); });
        QVERIFY(secondPrompt != second.end());
        QVERIFY(secondPrompt->contains(u"para el producto «Alba»"_s));
        QVERIFY(secondPrompt->contains(u"\n\nTavorn: Hecho: tu producto ya se llama **Alba**.\n\nPersona: Hoy lo "
                                       "apuntan en papel y lo pierden.\n\nEn este turno:\n1. La página de la idea es "
                                       "D-3: actualízala con update_page."_s));
        QVERIFY(!secondPrompt->contains(u"4. El producto aún no tiene nombre."_s));
        QCOMPARE(sheet->model().messages().last().text, u"Bien. ¿Por qué ahora?"_s);
        QCOMPARE(sheet->model().pageCode(), u"S-1"_s);
        QTRY_VERIFY(openPage->isVisibleTo(sheet));
        QCOMPARE(openPage->text(), u"Ver S-1"_s);
        // The answer's bubble and the button are laid out by events still
        // queued, a bubble taller only once the list around it has grown; the
        // picture shows the sheet once nothing moves any more.
        PictureAppearance::settle(*dialog);
        QVERIFY(appearance.save(*sheet, u"interview-page"_s));

        // "Ver S-1" closes the sheet and opens the idea page.
        openPage->click();
        QTRY_VERIFY(!f.state->sheets().showingInterview());
        const QList<PageSummary> pages = f.state->pages();
        const auto page = std::ranges::find_if(pages, [](const PageSummary &page) { return page.code() == u"S-1"_s; });
        QVERIFY(page != pages.end());
        QCOMPARE(page->title, u"Gastos sin olvidos"_s);
        QTRY_COMPARE(f.state->selectedPageID(), page->id);
    }
};

TAVORN_TEST_MAIN(InterviewRealTest)
#include "tst_interview_real.moc"
