// The create-project sheet through its widgets, on a window that has the
// keyboard: typing the name, choosing a stack with a click, Return only while
// "Crear el proyecto" is on (and then the creation starts with the reason of
// the stack chosen), Escape.
#include "ChildWidget.h"
#include "ClaudeFixture.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowKeys.h"
#include "ai/AIState.h"
#include "start/CreateProjectSheet.h"
#include "start/ProjectState.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

using test::child;
using test::clickWhenReachable;
using test::pressOn;
using test::typeInto;

namespace {

struct SheetFixture
{
    test::StateFixture f;
    Product product = f.openWithProduct(u"Mi App Genial"_s);
    ThemeApplier theme;
    QWidget window;
    QPointer<QDialog> dialog;
    CreateProjectSheet *sheet = nullptr;

    SheetFixture()
    {
        LocalPage spec = f.addPage(product.id, PageKind::spec, u"Registro"_s);
        spec.status = PageStatus::concept_;
        spec.content = u"Una web para reservar."_s;
        f.state.store()->put(spec);
        // A program that exists but the runner cannot reach Tavorn without a
        // session: the job ends at once with its error.
        f.state.ai().setClaudeStatus(
            ClaudeCode::Status{u"/usr/bin/true"_s, std::nullopt, true, std::nullopt, std::nullopt});
        // The creation needs a gh; this one is never run.
        QDir().mkpath(QDir::homePath() + u"/.local/bin"_s);
        test::writeScript(QDir::homePath() + u"/.local/bin/gh"_s, "exit 1");
        window.resize(800, 800);
        window.show();
        dialog = CreateProjectSheet::present(&window, f.state, product);
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowExposed(dialog))
            qFatal("the sheet was not shown");
        sheet = dialog->findChild<CreateProjectSheet *>();
    }

    QLineEdit *name() { return child<QLineEdit>(*sheet, u"repositoryName"_s); }
    StyledButton *create() { return child<StyledButton>(*sheet, u"confirmCreateProject"_s); }
};

} // namespace

class CreateProjectSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void returnCreatesOnlyWhenItMay()
    {
        SheetFixture s;
        QDir(ProjectState::tavornProjectsFolder()).removeRecursively();
        QCOMPARE(s.sheet->stack(), ProjectStack::nextjs);
        auto *folder = child<ElidedLabel>(*s.sheet, u"projectFolder"_s);
        QCOMPARE(s.name()->text(), u"mi-app-genial"_s);
        QCOMPARE(folder->fullText(), u"~/Tavorn/mi-app-genial"_s);
        s.name()->selectAll();
        QVERIFY(typeInto(s.name(), u"¡¡!!"_s));
        QTRY_COMPARE(folder->fullText(), u"~/Tavorn/"_s);
        QVERIFY(!s.create()->isEnabled());
        QVERIFY(pressOn(s.name(), Qt::Key_Return));
        QVERIFY(s.dialog && s.dialog->isVisible());
        QCOMPARE(s.f.state.ai().pmJob(), std::nullopt);

        s.name()->selectAll();
        QVERIFY(typeInto(s.name(), u"Mi Tienda"_s));
        QTRY_COMPARE(folder->fullText(), u"~/Tavorn/mi-tienda"_s);
        QVERIFY(clickWhenReachable(child<StyledButton>(*s.sheet, u"stack-swiftui"_s)));
        QCOMPARE(s.sheet->stack(), ProjectStack::swiftui);
        QTRY_VERIFY(s.sheet->shown().cards.at(2).chosen);
        QTRY_VERIFY(s.create()->isEnabled());
        QVERIFY(pressOn(s.name(), Qt::Key_Return));
        QTRY_VERIFY(!s.dialog);

        // The creation outlives the sheet and ends in the visible job.
        AIState &ai = s.f.state.ai();
        QTRY_VERIFY(ai.pmJob() && !ai.pmJob()->running && !ai.busyJob());
        QCOMPARE(ai.pmJob()->title, u"Crear el proyecto"_s);
        QVERIFY(QFileInfo::exists(ProjectState::tavornProjectsFolder() + u"/mi-tienda/.git"_s));
        bool recorded = false;
        for (const PageSummary &page : s.f.state.pages()) {
            if (page.kind == PageKind::decision) {
                QCOMPARE(page.title, u"Tecnología de Mi App Genial: App de Apple · SwiftUI"_s);
                QVERIFY(s.f.state.localPage(page.id)->content.endsWith(u"## Por qué\n\nElegida por la persona."_s));
                recorded = true;
            }
        }
        QVERIFY(recorded);
    }

    // Nobody talked to in Research yet: the sheet warns (a picture to look
    // at). Escape closes it without creating anything.
    void warningAndEscape()
    {
        SheetFixture s;
        QVERIFY(child<QWidget>(*s.sheet, u"researchWarning"_s)->isVisible());
        QVERIFY(s.sheet->grab().save(test::outputDir() + u"/createproject-warning.png"_s));
        QVERIFY(pressOn(s.name(), Qt::Key_Escape));
        QTRY_VERIFY(!s.dialog);
        QCOMPARE(s.f.state.ai().pmJob(), std::nullopt);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::CreateProjectSheetTest)
#include "tst_createprojectsheet_xvfb.moc"
