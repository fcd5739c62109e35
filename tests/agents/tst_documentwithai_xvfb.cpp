// The documenting sheet as the main window presents it, used with the mouse
// and the keyboard: picking an AI, making its access, switching a chip of
// the request, and Escape closing it. Registered twice: under Xvfb (the X11
// platform, real input and repaints) and offscreen.
#include "TavornTest.h"
#include "WindowClicks.h"
#include "WindowKeys.h"

#include "DocumentSheetFixture.h"
#include "agents/AgentSetupInstructions.h"
#include "agents/OptionChip.h"
#include "app/SheetRequests.h"
#include "ui/style/SheetPresenter.h"
#include "ui/window/MainView.h"

#include <QApplication>
#include <QDialog>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

class DocumentWithAIXvfbTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A test build's backend address, so the endpoint of the local
        // backend (plain http on this machine) makes connection texts.
        qputenv("TAVORN_SUPABASE_URL", "http://127.0.0.1:9");
    }

    void pickCreateAskAndClose()
    {
        DocumentSheetFixture f;
        MainView window(f.state());
        window.resize(1100, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        f.state().sheets().setShowingDocumentWithAI(true);
        QDialog *dialog = nullptr;
        for (SheetPresenter *presenter : window.presenters()) {
            if (presenter->name() == u"documentWithAI"_s)
                dialog = presenter->dialog();
        }
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *sheet = dialog->findChild<DocumentWithAISheet *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->model().loaded());
        QTRY_VERIFY(sheet->createButton());

        StyledButton *cursor = nullptr;
        for (StyledButton *segment : sheet->agentSegments()) {
            if (segment->text() == u"Cursor")
                cursor = segment;
        }
        QVERIFY(cursor);
        QVERIFY(clickWhenReachable(cursor));
        QTRY_COMPARE(sheet->createButton()->text(), u"Crear acceso para Cursor"_s);
        QVERIFY(!sheet->chips().first()->isEnabled()); // step 2 waits for the access
        QVERIFY(clickWhenReachable(sheet->createButton()));
        QTRY_VERIFY(sheet->instructions());
        QTRY_VERIFY(!sheet->model().working());
        QCOMPARE(sheet->model().tokens().first().name, u"Documentar con IA · Cursor"_s);

        OptionChip *guides = sheet->chips()[1];
        QTRY_VERIFY(guides->isEnabled());
        QVERIFY(guides->isOn());
        QVERIFY(clickWhenReachable(guides));
        QTRY_VERIFY(!sheet->requestText().contains(u"Guías de ayuda (doc)"_s));
        QVERIFY(!guides->isOn());
        QVERIFY(clickWhenReachable(sheet->copyPromptButton()));
        QTRY_COMPARE(sheet->copyPromptButton()->text(), u"Petición copiada"_s);

        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!f.state().sheets().showingDocumentWithAI());
    }
};

TAVORN_TEST_MAIN(DocumentWithAIXvfbTest)
#include "tst_documentwithai_xvfb.moc"
