// The build banner over a spec and the build sheet, through their widgets,
// with pictures in both appearances.
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "ChildWidget.h"
#include "GitRepositories.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "pm/PMState.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/StyledButton.h"
#include "workshop/BuildBanner.h"
#include "workshop/BuildBriefs.h"
#include "workshop/BuildSheet.h"
#include "workshop/WorkshopState.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// A state with an open product, one spec in design and a signed-in Claude Code, which is all the
// sheet needs but a code folder. Members are built in the order written: product is opened in f,
// and spec is filed under product.id, so moving one above the other would read it before it
// exists.
struct ViewFixture
{
    StateFixture f;
    Product product = f.openWithProduct();
    LocalPage spec = addSpec(u"Exportar a CSV"_s, 7, PageStatus::design);

    ViewFixture() { signIn(true); }

    LocalPage addSpec(const QString &title, int number, PageStatus status)
    {
        // The page is put again after its number and status are set, since summary() reads the
        // store's page by id and not this copy.
        LocalPage page = f.addPage(product.id, PageKind::spec, title);
        page.number = number;
        page.status = status;
        f.state.store()->put(page);
        return page;
    }

    void signIn(bool signedIn)
    {
        f.state.ai().setClaudeStatus(ClaudeCode::Status{u"/usr/bin/claude"_s, u"2.1.0"_s, signedIn, {}, {}});
    }

    PageSummary summary(const LocalPage &page) const { return f.page(page.id).summary(); }

    // A repository of one commit: a build of it stays in its worktree step
    // for a moment.
    QString repository()
    {
        const QString folder = QDir::home().filePath(u"repo-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(folder);
        GitRepositories::git(folder, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        GitRepositories::commit(folder, u"a.txt"_s, u"uno"_s);
        return folder;
    }

    // Stops the running build and waits for its end.
    void stopBuild()
    {
        // Call this only while a build runs, as an empty buildTask() would be dereferenced. The
        // task is copied before the stop, so that the stopped work can still be joined afterwards.
        const BackgroundTask task = *f.state.workshop().buildTask();
        f.state.workshop().stopBuild();
        blockingWait(task.task.join(), std::chrono::seconds(60));
    }
    BuildBrief brief() { return BuildBriefs::forSpec(summary(spec), f.state); }
};

QString text(QWidget &view, const QString &name)
{
    // An elided label may show a shortened text, so its full text is compared. A name that belongs
    // to no ElidedLabel falls through to a plain QLabel.
    if (auto *elided = view.findChild<ElidedLabel *>(name))
        return elided->fullText();
    return child<QLabel>(view, name)->text();
}

StyledButton *button(QWidget &view, const QString &name)
{
    return child<StyledButton>(view, name);
}

} // namespace

class BuildViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a code folder the sheet asks for one and cannot build; the
    // chooser's folder fills it, a cancel keeps it.
    void theSheetWantsAFolder()
    {
        ViewFixture v;
        BuildSheet sheet(v.f.state, v.brief());
        QCOMPARE(text(sheet, u"buildFolder"_s), u"Elige la carpeta del repositorio"_s);
        QCOMPARE(button(sheet, u"chooseFolder"_s)->text(), u"Elegir…"_s);
        QVERIFY(!button(sheet, u"confirmBuild"_s)->isEnabled());
        // The page code and the title make the slug: "S-7 Exportar a CSV" becomes
        // s-7-exportar-a-csv, after the tavorn/ prefix.
        QCOMPARE(text(sheet, u"buildBranch"_s), u"tavorn/s-7-exportar-a-csv"_s);

        // Seeded with a value so that std::nullopt after the click proves the chooser was called,
        // and called with no folder to start from.
        std::optional<QString> started = u"sin llamar"_s;
        sheet.setFolderChooser([&](const std::optional<QString> &start) {
            started = start;
            return std::optional<QString>(u"/home/ana/código/app"_s);
        });
        button(sheet, u"chooseFolder"_s)->click();
        QCOMPARE(started, std::nullopt);
        QCOMPARE(text(sheet, u"buildFolder"_s), u"/home/ana/código/app"_s);
        QCOMPARE(button(sheet, u"chooseFolder"_s)->text(), u"Cambiar…"_s);
        QVERIFY(button(sheet, u"confirmBuild"_s)->isEnabled());
        QCOMPARE(button(sheet, u"confirmBuild"_s)->toolTip(), u"Empezar a construir"_s);

        sheet.setFolderChooser([&](const std::optional<QString> &start) {
            started = start;
            return std::nullopt;
        });
        button(sheet, u"chooseFolder"_s)->click();
        QCOMPARE(started, std::optional<QString>(u"/home/ana/código/app"_s));
        QCOMPARE(sheet.folder(), std::optional<QString>(u"/home/ana/código/app"_s));
    }

    // "Construir" waits for a signed-in Claude Code and for the visible job.
    void whenTheSheetCanBuild()
    {
        ViewFixture v;
        // Set before the sheet exists, which then opens with it. The path is not created here, so
        // the button's state does not rest on the folder being on disk.
        v.f.state.pm().setRepoFolder(u"/home/ana/app"_s, v.product.id);
        BuildSheet sheet(v.f.state, v.brief());
        QCOMPARE(text(sheet, u"buildFolder"_s), u"/home/ana/app"_s);
        StyledButton *build = button(sheet, u"confirmBuild"_s);
        QVERIFY(build->isEnabled());
        v.signIn(false);
        QVERIFY(!build->isEnabled());
        QCOMPARE(build->toolTip(), u"Necesito Claude Code con tu sesión iniciada en este ordenador"_s);
        v.signIn(true);
        // beginPMJob() gives an optional, dereferenced here because no job is running yet. Setting
        // running to false is enough to free the button again.
        const quint64 job = *v.f.state.ai().beginPMJob(u"Revisar S-7"_s);
        QVERIFY(!build->isEnabled());
        v.f.state.ai().changePMJob(job, [](PMJob &j) { j.running = false; });
        QVERIFY(build->isEnabled());
    }

    // What the brief hands over: its pages of this product, the task, the
    // design system; the plan line only with a 5-hour window.
    void whatTheSheetLists()
    {
        ViewFixture v;
        BuildBrief brief = v.brief();
        LocalPage untitled = v.f.addPage(v.product.id, PageKind::doc, u"Notas"_s);
        // The first id belongs to no page. The sheet must still be built and must still list the
        // real page after it.
        brief.pages += {QUuid::createUuid(), untitled.id};
        BuildSheet sheet(v.f.state, brief);
        QStringList titles;
        for (ElidedLabel *label : sheet.findChildren<ElidedLabel *>())
            titles.append(label->fullText());
        QVERIFY(titles.contains(u"S-7 · Exportar a CSV"_s));
        QVERIFY(titles.contains(u"Notas"_s));
        QVERIFY(titles.contains(u"El encargo"_s));
        QVERIFY(titles.contains(u"Sistema de diseño y convenciones"_s));
        // The sheet is never shown, so isVisible() would be false in both checks. isVisibleTo()
        // asks whether the row would show if the sheet did.
        QVERIFY(!child<ElidedLabel>(sheet, u"buildPlan"_s)->parentWidget()->isVisibleTo(&sheet));

        ClaudeUsage usage;
        // 0.376 of the window is 37.6 %, shown rounded as 38 %.
        usage.fiveHour = ClaudeUsage::Window{0.376, QDateTime::currentDateTimeUtc()};
        v.f.state.ai().setClaudeUsage(usage);
        QVERIFY(child<ElidedLabel>(sheet, u"buildPlan"_s)->parentWidget()->isVisibleTo(&sheet));
        QCOMPARE(text(sheet, u"buildPlan"_s), u"38 % de las 5 h · un trabajo así suele gastar bastante"_s);
    }

    void startingFromTheSheet()
    {
        ViewFixture v;
        const QString plain = QDir::home().filePath(u"sin-git"_s);
        QDir().mkpath(plain);
        v.f.state.pm().setRepoFolder(plain, v.product.id);
        BuildSheet sheet(v.f.state, v.brief());
        // click() runs its slots before it returns and nothing below waits, so the refusal has to
        // be complete by then. The spec has still moved from design to build, and the error sits
        // on the job.
        button(sheet, u"confirmBuild"_s)->click();
        // A folder without .git is refused before any git runs.
        QVERIFY(!v.f.state.workshop().isBuilding());
        QCOMPARE(v.f.page(v.spec.id).status, PageStatus::build);
        QCOMPARE(v.f.state.ai().pmJob()->error, std::optional<QString>(u"Esa carpeta no es un repositorio de git."_s));
    }

    // Idle, the banner offers the build (not while another job runs) and
    // the last pull request; a running build shows its step and "Parar".
    void theBanner()
    {
        ViewFixture v;
        BuildBanner banner(v.f.state, v.summary(v.spec));
        // Shown, unlike the sheets above, because isVisible() is false for a child of a hidden
        // window.
        banner.show();
        QCOMPARE(text(banner, u"buildHeading"_s), u"¿Lista para construir?"_s);
        QVERIFY(!button(banner, u"buildPR"_s)->isVisible());
        StyledButton *start = button(banner, u"startBuild"_s);
        QVERIFY(start->isEnabled());
        // This button only asks for the sheet, leaving a brief in sheets(); the build itself
        // starts further down through startBuild().
        start->click();
        QCOMPARE(v.f.state.sheets().buildBrief()->specID, std::optional<QUuid>(v.spec.id));
        QCOMPARE(v.f.state.sheets().buildBrief()->title, u"S-7 Exportar a CSV"_s);

        const quint64 review = *v.f.state.ai().beginPMJob(u"Revisar S-7"_s);
        QVERIFY(!start->isEnabled());
        v.f.state.ai().changePMJob(review, [](PMJob &job) { job.running = false; });

        const LocalPage building = v.addSpec(u"Pagos"_s, 8, PageStatus::build);
        // QUuid::toString() gives lower case, while the key carries the page id in upper case. It
        // is written before setPage(), so that the banner finds the address when it takes the
        // page.
        v.f.defaults.setValue(u"build.pr."_s + building.id.toString(QUuid::WithoutBraces).toUpper(),
                              u"https://github.com/acme/app/pull/12"_s);
        banner.setPage(v.summary(building));
        QCOMPARE(text(banner, u"buildHeading"_s), u"En construcción"_s);
        QVERIFY(button(banner, u"buildPR"_s)->isVisible());
        button(banner, u"buildPR"_s)->click();

        // The build is of S-7 while the banner shows S-8: the step and "Parar" follow the running
        // build, not the banner's page. The checks come without a return to the event loop, so the
        // build is still at its first step.
        v.f.state.workshop().startBuild(v.brief(), v.repository());
        QVERIFY(button(banner, u"stopBuild"_s)->isVisible());
        QVERIFY(!start->isVisible());
        QCOMPARE(text(banner, u"buildStep"_s), u"Preparando una copia aparte del código…"_s);
        // Copied before the click, since isBuilding() is false as soon as the stop is asked for,
        // while the task may still be ending. The join keeps v alive until it has.
        const BackgroundTask task = *v.f.state.workshop().buildTask();
        button(banner, u"stopBuild"_s)->click();
        QVERIFY(!v.f.state.workshop().isBuilding());
        QVERIFY(start->isVisible());
        blockingWait(task.task.join(), std::chrono::seconds(60));
    }

    void pictures_data() { appearanceRows(); }

    void pictures()
    {
        const PictureAppearance appearance;
        ViewFixture v;
        v.f.state.pm().setRepoFolder(u"/home/ana/Documentos/Developer/exportador-de-gastos"_s, v.product.id);
        ClaudeUsage usage;
        usage.fiveHour = ClaudeUsage::Window{0.376, QDateTime::currentDateTimeUtc()};
        v.f.state.ai().setClaudeUsage(usage);
        BuildSheet sheet(v.f.state, v.brief());
        // Without show() no layout has sized the sheet, so it takes its preferred size before the
        // picture.
        sheet.adjustSize();
        QVERIFY(appearance.save(sheet, u"buildsheet"_s));

        const LocalPage building = v.addSpec(u"Pagos"_s, 8, PageStatus::build);
        v.f.defaults.setValue(u"build.pr."_s + building.id.toString(QUuid::WithoutBraces).toUpper(),
                              u"https://github.com/acme/app/pull/12"_s);
        BuildBanner banner(v.f.state, v.summary(building));
        banner.resize(760, 44);
        QVERIFY(appearance.save(banner, u"buildbanner-idle"_s));
        v.f.state.workshop().startBuild(v.brief(), v.repository());
        // Puts a fixed later step in the banner, so the picture does not depend on how far the
        // build has got.
        v.f.state.ai().showPMJob(PMJob{u"Construir S-8 Pagos"_s, u"Editando src/pagos.ts…"_s, 0, true});
        QVERIFY(appearance.save(banner, u"buildbanner-building"_s));
        v.stopBuild();
    }
};

TAVORN_TEST_MAIN(BuildViewsTest)
#include "tst_buildviews.moc"
