// The request-change sheet driven through the main window's keys, as a
// person types into it.
#include "ClaudeFixture.h"
#include "TavornTest.h"
#include "WindowKeys.h"

#include "AppearancePictures.h"
#include "PixelCount.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/window/MainView.h"
#include "workshop/RequestChangeSheet.h"

#include <QDialog>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

struct Window
{
    QTemporaryDir scripts;
    StateFixture f;
    Product product = f.openWithProduct();
    // Set before the window exists, so the checks it starts find it.
    const ClaudeCode::Setup claude;
    MainView view{f.state};

    explicit Window(bool claudeSignedIn = false) : claude(withClaude(claudeSignedIn))
    {
        view.resize(1000, 700);
        view.show();
        QApplication::setActiveWindow(&view);
    }
    ~Window() { view.hide(); }

    ClaudeCode::Setup withClaude(bool signedIn)
    {
        f.state.ai().setClaudeSetup(scriptedClaude(scripts.path(), signedIn));
        return f.state.ai().claudeSetup();
    }

    QDialog *dialog() const
    {
        for (SheetPresenter *p : view.presenters()) {
            if (p->name() == u"requestChange")
                return p->dialog();
        }
        return nullptr;
    }

    // Ctrl+Shift+N, and the sheet it opens with its field focused.
    RequestChangeSheet *open()
    {
        QApplication::setActiveWindow(&view);
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the window never showed");
        if (!pressOn(&view, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier))
            qFatal("the window never took the keyboard");
        if (!QTest::qWaitFor([this] { return dialog() && dialog()->isVisible(); }))
            qFatal("no sheet");
        QApplication::setActiveWindow(dialog());
        auto *sheet = dialog()->findChild<RequestChangeSheet *>();
        auto *field = sheet->findChild<GrowingTextField *>(u"requestField"_s);
        if (!QTest::qWaitFor([field] { return field->hasFocus(); }))
            qFatal("the field never took the focus");
        return sheet;
    }

    QList<LocalPage> changes() const
    {
        QList<LocalPage> found;
        for (const LocalPage &page : f.state.store()->pages()) {
            if (page.content.startsWith(u"> Cambio pedido a Tavorn."_s))
                found.append(page);
        }
        return found;
    }
};

StyledButton *button(QWidget *sheet, const QString &name)
{
    return sheet->findChild<StyledButton *>(name);
}

} // namespace

class RequestChangeKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A blank request is not filed by Ctrl+Return; a typed one, with Return
    // breaking its lines, is filed trimmed and the board shows.
    void controlReturnFilesToTheBacklog()
    {
        Window w;
        RequestChangeSheet *sheet = w.open();
        QWidget *field = sheet->findChild<GrowingTextField *>(u"requestField"_s);
        QVERIFY(typeInto(field, u"   "_s));
        QVERIFY(pressOn(field, Qt::Key_Return));
        QVERIFY(!button(sheet, u"addToBacklog"_s)->isEnabled());
        QVERIFY(pressOn(field, Qt::Key_Return, Qt::ControlModifier));
        QVERIFY(w.dialog() && w.dialog()->isVisible());

        QVERIFY(typeInto(field, u"Pon en verde el boton de guardar"_s));
        QVERIFY(pressOn(field, Qt::Key_Return));
        QVERIFY(typeInto(field, u"y mas grande"_s));
        QVERIFY(pressOn(field, Qt::Key_Return));
        QVERIFY(button(sheet, u"addToBacklog"_s)->isEnabled());
        // No Claude Code: only the backlog is offered.
        QVERIFY(!button(sheet, u"doNow"_s)->isEnabled());
        QCOMPARE(button(sheet, u"doNow"_s)->toolTip(),
                 u"Necesito Claude Code con tu sesión iniciada en este ordenador"_s);

        QVERIFY(pressOn(field, Qt::Key_Return, Qt::ControlModifier));
        QTRY_VERIFY(!w.dialog());
        QTRY_COMPARE(w.changes().size(), 1);
        const LocalPage page = w.changes().first();
        QCOMPARE(page.title, u"Pon en verde el boton de guardar"_s);
        QCOMPARE(page.content, u"> Cambio pedido a Tavorn.\n\nPon en verde el boton de guardar\ny mas grande\n"_s);
        QCOMPARE(page.status, PageStatus(PageStatus::concept_));
        QTRY_COMPARE(w.f.state.screen(), AppScreen::board());
    }

    // "Hacerlo ahora" files the card and, without a code folder, says what
    // is missing and leaves the card in concept; a long request is cut to
    // 90 characters in the title only.
    void doNowWithoutCodeFolder()
    {
        Window w(true);
        w.f.state.ai().setClaudeStatus(ClaudeCode::Status{w.scripts.filePath(u"claude"_s), u"2.1.0"_s, true, {}, {}});
        RequestChangeSheet *sheet = w.open();
        const QString request = QString(u"Cambia el color del boton principal "_s).repeated(4).left(120);
        QVERIFY(typeInto(sheet->findChild<GrowingTextField *>(u"requestField"_s), request));
        StyledButton *doNow = button(sheet, u"doNow"_s);
        QVERIFY(doNow->isEnabled());
        QCOMPARE(doNow->toolTip(), u"La tarjeta va a Construcción y Tavorn se pone ya, en una rama aparte"_s);
        QVERIFY(clickWhenReachable(doNow));
        QTRY_COMPARE(w.f.state.sheets().errorMessage(),
                     std::optional(u"Para construir, Tavorn necesita la carpeta del proyecto en este ordenador. "
                                   "Elígela en Producción › Conectar servicio."_s));
        QCOMPARE(w.changes().size(), 1);
        const LocalPage page = w.changes().first();
        QCOMPARE(page.title, request.left(90));
        QVERIFY(page.content.contains(request));
        QCOMPARE(page.status, PageStatus(PageStatus::concept_));
        QVERIFY(w.f.state.screen() != AppScreen::board());
    }

    // Escape files nothing and the next sheet starts empty; an example
    // replaces what was typed.
    void escapeAndExamples()
    {
        Window w;
        RequestChangeSheet *sheet = w.open();
        QWidget *field = sheet->findChild<GrowingTextField *>(u"requestField"_s);
        QVERIFY(typeInto(field, u"algo"_s));
        QVERIFY(pressOn(field, Qt::Key_Escape));
        QTRY_VERIFY(!w.dialog());
        QVERIFY(w.changes().isEmpty());
        QVERIFY(!w.f.state.sheets().showingRequestChange());

        sheet = w.open();
        QCOMPARE(sheet->text(), QString());
        QVERIFY(typeInto(sheet->findChild<GrowingTextField *>(u"requestField"_s), u"otra cosa"_s));
        QList<StyledButton *> examples = sheet->findChildren<StyledButton *>(u"example"_s);
        QCOMPARE(examples.size(), 2);
        QVERIFY(clickWhenReachable(examples.first()));
        QCOMPARE(sheet->text(), u"El botón de guardar en verde"_s);
        QVERIFY(clickWhenReachable(button(sheet, u"cancelRequest"_s)));
        QTRY_VERIFY(!w.dialog());
        QVERIFY(w.changes().isEmpty());
    }

    // Switched from light to dark while the sheet is open, what was typed
    // is drawn in the dark appearance's text colour, not left dark on dark.
    void typedTextFollowsTheAppearance()
    {
        const PictureAppearance light(Appearance::light);
        Window w;
        RequestChangeSheet *sheet = w.open();
        auto *field = sheet->findChild<GrowingTextField *>(u"requestField"_s);
        QVERIFY(typeInto(field, u"Pon en verde el boton de guardar"_s));

        UserDefaults::standard().setValue(Appearance::key(), Appearance(Appearance::dark).rawValue());
        QCOMPARE(field->palette().color(QPalette::Text), Theme::color(Theme::text, Appearance::dark));
        QCoreApplication::processEvents();
        QVERIFY(w.dialog()->grab().save(QDir(outputDir()).filePath(u"requestchange-darkened.png"_s)));
        // Light pixels: the text's, far more than the caret's.
        const QImage picture = field->grab().toImage();
        const int lightPixels = countPixels(picture, picture.rect(), [](QColor c) { return c.lightness() > 150; });
        QVERIFY2(lightPixels > 100, qPrintable(QString::number(lightPixels)));
    }
};

TAVORN_TEST_MAIN(RequestChangeKeysTest)
#include "tst_requestchange_xvfb.moc"
