// One-shot builds up to the runner: the prompt, the pull-request address,
// the worktree step against real git, stopping, and waiting while another
// job holds the runner. The run itself with the real Claude Code is in
// tst_build_real.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "GitRepositories.h"
#include "GoldenFile.h"
#include "SessionFixture.h"
#include "SpecInDesign.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "pm/PMReport.h"
#include "pm/PMState.h"
#include "workshop/BuildBannerModel.h"
#include "workshop/BuildBriefs.h"
#include "workshop/WorkshopState.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// A new clone of a new acme/app under ~/code/<name>.
QString freshClone(GitRepositories &repos, const QString &name)
{
    repos.makeRemote(u"acme/app"_s);
    const QString clone = repos.home() + u"/code/"_s + name;
    QDir(clone).removeRecursively();
    repos.clone(u"acme/app"_s, clone);
    return clone;
}

// A spec S-7 in design and a clone of acme/app; a build that reaches the
// runner ends there.
struct BuildFixture : LocalSpecInDesign
{
    WorkshopState &workshop() { return f.state.workshop(); }
    AIState &ai() { return f.state.ai(); }
    BuildBrief brief() { return BuildBriefs::forSpec(f.page(spec.id).summary(), f.state); }
    PageStatus status(const LocalPage &page) { return f.page(page.id).status; }

    // Waits for the build that is running now to end.
    void awaitBuild()
    {
        QVERIFY(workshop().buildTask());
        const BackgroundTask task = *workshop().buildTask();
        blockingWait(task.task.join(), std::chrono::seconds(60));
    }

    QString worktree(const QString &branch) const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tavorn/worktrees/"_s
            + product.id.toString(QUuid::WithoutBraces).toUpper() + u'/' + QString(branch).replace(u'/', u'-');
    }
};

} // namespace

class BuildTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prompts()
    {
        BuildBrief spec;
        spec.task = u"Construye la spec S-7 «Exportar a CSV»: que cumpla todos sus criterios de aceptación."_s;
        spec.pages
            = {QUuid(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s), QUuid(u"0c2e3a4b-5d6e-4f70-8192-a3b4c5d6e7f8"_s)};
        QCOMPARE(WorkshopState::buildPrompt(u"Alfa"_s, u"tavorn/s-7-exportar-a-csv"_s, spec, u"S-7"_s),
                 TAVORN_GOLDEN(u"build-spec.txt"_s));
        const BuildBrief report = BuildBriefs::forReport(
            PMReport{QUuid::createUuid(), u"security"_s, QDateTime(), u"Hay dos claves."_s, std::nullopt});
        QCOMPARE(WorkshopState::buildPrompt(u"Alfa"_s, u"tavorn/analisis-seguridad"_s, report, QString()),
                 TAVORN_GOLDEN(u"build-report.txt"_s));
    }

    void pullRequestAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QUrl>("web");
        const QString pr = u"https://github.com/acme/app/pull/12"_s;
        QTest::newRow("markdown link") << u"PR: [#12](https://github.com/acme/app/pull/12)."_s << pr << QUrl();
        QTest::newRow("full stop") << u"Abierto en https://github.com/acme/app/pull/12."_s << pr << QUrl();
        QTest::newRow("two: the first")
            << u"https://github.com/acme/app/pull/12 y https://github.com/acme/app/pull/13"_s << pr << QUrl();
        QTest::newRow("other host") << u"https://gitlab.com/acme/app/pull/12"_s << QString() << QUrl();
        QTest::newRow("plain http") << u"http://github.com/acme/app/pull/12"_s << QString() << QUrl();
        QTest::newRow("dots are dots") << u"https://githubXcom/acme/app/pull/12"_s << QString() << QUrl();
        QTest::newRow("no number") << u"https://github.com/acme/app/pull/"_s << QString() << QUrl();
        QTest::newRow("no address") << u"No he podido: gh no tiene sesión."_s << QString() << QUrl();
        // A test build's GitHub: its web address, whatever its scheme, port
        // and path.
        const QUrl standIn(u"http://127.0.0.1:4567/github/"_s);
        const QString local = u"http://127.0.0.1:4567/github/acme/app/pull/3"_s;
        QTest::newRow("stand-in") << u"PR: "_s + local + u"."_s << local << standIn;
        QTest::newRow("stand-in, github.com's") << pr << QString() << standIn;
        QTest::newRow("stand-in, another port")
            << u"http://127.0.0.1:4568/github/acme/app/pull/3"_s << QString() << standIn;
    }

    void pullRequestAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(QUrl, web);
        if (web.isEmpty())
            web = QUrl(u"https://github.com"_s);
        QCOMPARE(WorkshopState::pullRequestAddress(text, web).value_or(QString()), address);
    }

    void storedAddresses()
    {
        StateFixture f;
        const QUuid spec = QUuid::createUuid();
        const QString key = u"build.pr."_s + spec.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(f.state.workshop().buildPR(spec), std::nullopt);
        f.defaults.setValue(key, u"no es una dirección"_s);
        QCOMPARE(f.state.workshop().buildPR(spec), std::nullopt);
        f.defaults.setValue(key, u"https://github.com/acme/app/pull/12"_s);
        QCOMPARE(f.state.workshop().buildPR(spec), QUrl(u"https://github.com/acme/app/pull/12"_s));
    }

    // A folder that is no repository ends the build with git's refusal in
    // the job; the spec has moved to build all the same.
    void aFolderThatIsNoRepository()
    {
        BuildFixture b;
        const QString plain = b.repos.home() + u"/carpeta"_s;
        QDir().mkpath(plain);
        QSignalSpy jobs(&b.ai(), &AIState::pmJobChanged);
        b.workshop().startBuild(b.brief(), plain);
        // Refused before any git runs: the build is over at once.
        QVERIFY(!b.workshop().isBuilding());
        QCOMPARE(jobs.count(), 2);
        QCOMPARE(b.status(b.spec), PageStatus::build);
        QCOMPARE(b.f.state.pm().repoFolder(b.product.id), std::optional<QString>(plain));
        const PMJob failed{u"Construir"_s, QString(), 0, false, u"Esa carpeta no es un repositorio de git."_s};
        QCOMPARE(*b.ai().pmJob(), failed);
        QVERIFY(!b.workshop().isBuilding());
    }

    void withoutAProductNothingShows()
    {
        BuildFixture b;
        b.f.state.setSelectedProductID(std::nullopt);
        b.workshop().startBuild(b.brief(), b.clone);
        QVERIFY(!b.workshop().isBuilding());
        QCOMPARE(b.ai().pmJob(), std::nullopt);
    }

    // Stopped while the worktree is made: the worktree and branch are still
    // made, the runner is never reached, the job keeps the stop text. A
    // second start meanwhile changes nothing, and the stopped build's late
    // end leaves a newer build alone.
    void stoppingWhileTheWorktreeIsMade()
    {
        BuildFixture b;
        const LocalPage other = b.addSpec(u"Importar"_s, 8);
        b.workshop().startBuild(b.brief(), b.clone);
        const BackgroundTask first = *b.workshop().buildTask();
        const BuildBrief second = BuildBriefs::forSpec(b.f.page(other.id).summary(), b.f.state);
        b.workshop().startBuild(second, b.clone);
        QCOMPARE(b.status(other), PageStatus::design);
        QCOMPARE(b.ai().pmJob()->title, u"Construir S-7 Exportar a CSV"_s);

        QSignalSpy busy(&b.ai(), &AIState::busyJobChanged);
        b.workshop().stopBuild();
        QVERIFY(!b.workshop().isBuilding());
        const PMJob stopped{u"Construir S-7 Exportar a CSV"_s,
                            u"Preparando una copia aparte del código…"_s,
                            0,
                            false,
                            WorkshopState::stoppedText,
                            std::nullopt,
                            std::nullopt,
                            b.product.id};
        QCOMPARE(*b.ai().pmJob(), stopped);

        b.workshop().startBuild(second, b.clone);
        QVERIFY(b.workshop().isBuilding());
        const BackgroundTask newer = *b.workshop().buildTask();
        blockingWait(first.task.join(), std::chrono::seconds(60));
        QVERIFY(QFileInfo(b.worktree(u"tavorn/s-7-exportar-a-csv"_s) + u"/README.md"_s).isFile());
        // The newer build is still going, or has met its own end (the runner
        // refuses a signed-out Claude Code quickly): never ended by the
        // stopped one.
        QVERIFY(b.workshop().isBuilding() || b.ai().pmJob()->error);
        QCOMPARE(b.ai().pmJob()->title, u"Construir S-8 Importar"_s);

        blockingWait(newer.task.join(), std::chrono::seconds(60));
        // The newer build reached the runner, which refused a signed-out
        // Claude Code; the stopped one never did.
        QCOMPARE(b.ai().pmJob()->title, u"Construir S-8 Importar"_s);
        QVERIFY(b.ai().pmJob()->error);
        QCOMPARE(busy.count(), 2);
        // Asked once the newer worktree is made: git reads every worktree's
        // records and refuses one that is half made.
        QVERIFY(!GitRepositories::git(b.clone, {u"branch"_s, u"--list"_s, u"tavorn/s-7-exportar-a-csv"_s}).isEmpty());
    }

    // Started again for the same spec while the stopped build's worktree is
    // still made: the new build waits for it, takes the next free branch and
    // reaches the runner.
    void startedAgainWhileTheWorktreeIsMade()
    {
        BuildFixture b;
        b.workshop().startBuild(b.brief(), b.clone);
        const BackgroundTask first = *b.workshop().buildTask();
        b.workshop().stopBuild();
        b.workshop().startBuild(b.brief(), b.clone);
        b.awaitBuild();
        blockingWait(first.task.join(), std::chrono::seconds(60));
        QVERIFY(QFileInfo(b.worktree(u"tavorn/s-7-exportar-a-csv"_s) + u"/README.md"_s).isFile());
        QCOMPARE(b.ai().pmJob()->title, u"Construir S-7 Exportar a CSV"_s);
        QCOMPARE(b.ai().pmJob()->error,
                 std::optional<QString>(u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s));
        // The second reached the runner on a worktree of its own, which its
        // run, never started, left as it found it: it went with its branch.
        QVERIFY(!QFileInfo::exists(b.worktree(u"tavorn/s-7-exportar-a-csv-2"_s)));
        QCOMPARE(
            GitRepositories::git(b.clone, {u"branch"_s, u"--list"_s, u"--format=%(refname:short)"_s, u"tavorn/*"_s})
                .trimmed(),
            u"tavorn/s-7-exportar-a-csv"_s);
    }

    // A job only getting ready (its record up, no program yet) lets the
    // runner go when a build shows its own record: its owner finds it gone.
    void aJobGettingReadyLetsTheRunnerGo()
    {
        BuildFixture b;
        const quint64 preparing = *b.ai().beginPMJob(u"Documentar"_s);
        b.workshop().startBuild(b.brief(), b.clone);
        QCOMPARE(b.ai().busyJob(), std::nullopt);
        QVERIFY(!b.ai().dropPMJob(preparing));
        b.awaitBuild();
        QCOMPARE(b.ai().pmJob()->title, u"Construir S-7 Exportar a CSV"_s);
        QCOMPARE(b.ai().pmJob()->error,
                 std::optional<QString>(u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s));
        // A run that never started left nothing: no worktree, no branch, and
        // the build banner says why.
        QVERIFY(!QFileInfo::exists(b.worktree(u"tavorn/s-7-exportar-a-csv"_s)));
        QCOMPARE(GitRepositories::git(b.clone, {u"branch"_s, u"--list"_s, u"tavorn/*"_s}), QString());
        QCOMPARE(BuildBannerModel::of(b.f.state, b.f.page(b.spec.id).summary()).note,
                 u"La última construcción no cambió nada ni abrió un PR: Necesito Claude Code con tu sesión iniciada "
                 "en este ordenador."_s);
    }

    // A build whose model ended without a pull request: the spec tells what
    // it did and why it stopped; its worktree and branch go when it left
    // nothing, and stay, named on the spec, when it left a change or a
    // commit. The next build of the spec clears the note.
    void aBuildWithoutAPullRequest_data()
    {
        QTest::addColumn<QByteArray>("work");
        QTest::addColumn<QString>("did");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing") << QByteArray() << u"no cambió nada ni abrió un PR"_s << false;
        QTest::newRow("a change") << QByteArray("echo hola > nuevo.txt\n")
                                  << u"dejó cambios sin commit en la rama tavorn/exportar, sin PR"_s << true;
        QTest::newRow("a commit") << QByteArray("echo hola > nuevo.txt && git add -A && git commit -qm Exporta\n")
                                  << u"hizo 1 commit en la rama tavorn/exportar, sin PR"_s << true;
    }

    void aBuildWithoutAPullRequest()
    {
        QFETCH(QByteArray, work);
        QFETCH(QString, did);
        QFETCH(bool, kept);
        GitRepositories repos;
        const QString clone = freshClone(repos, u"sin-pr"_s);
        SessionFixture f;
        LocalPage spec = SignedInBackend::newPage(f.product.id, u"Exportar"_s, {}, std::nullopt, 3, PageKind::spec);
        spec.status = PageStatus::design;
        f.server.writePage(spec);
        f.start();
        f.state->setSelectedProductID(f.product.id);
        f.state->pm().setPmAutoReview(false);
        QTemporaryDir programs;
        const QByteArray last = "No he podido abrir el PR: gh no tiene sesión.";
        const QString program
            = writeScript(programs.filePath(u"claude"_s),
                          "cat >/dev/null\n" + work
                              + "printf '%s\\n' '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,"
                                "\"result\":\"Casi.\\n"
                              + last + "\"}'\n");
        f.state->ai().setClaudeStatus(ClaudeCode::Status{program, u"2.0.0"_s, true, u"claude.ai"_s, std::nullopt});
        WorkshopState &workshop = f.state->workshop();
        f.defaults.setValue(u"build.note."_s + spec.id.toString(QUuid::WithoutBraces).toUpper(), u"antes"_s);

        BuildBrief brief = BuildBriefs::forSpec(f.page(spec.id).summary(), *f.state);
        brief.slug = u"exportar"_s;
        workshop.startBuild(brief, clone);
        QCOMPARE(workshop.buildNote(spec.id), std::nullopt);
        QVERIFY(workshop.buildTask());
        blockingWait(workshop.buildTask()->task.join(), std::chrono::seconds(60));
        QVERIFY2(!f.state->ai().pmJob()->error, qPrintable(f.state->ai().pmJob()->error.value_or(QString())));
        // The job's title keeps the code as written.
        const QString code = f.page(spec.id).summary().code().value_or(QString());
        QVERIFY(!code.isEmpty());
        QCOMPARE(f.state->ai().pmJob()->step, u"Listo: construir "_s + code + u" Exportar."_s);

        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + u"/Tavorn/worktrees/"_s + f.product.id.toString(QUuid::WithoutBraces).toUpper() + u"/tavorn-exportar"_s;
        QString note = u"La última construcción "_s + did + u": "_s + QString::fromUtf8(last);
        if (kept)
            note += u" Su copia está en "_s + folder + u'.';
        const BuildBannerModel banner = BuildBannerModel::of(*f.state, f.page(spec.id).summary());
        QCOMPARE(banner.note, note);
        QCOMPARE(banner.heading, u"En construcción"_s);
        QCOMPARE(QFileInfo::exists(folder + u"/README.md"_s), kept);
        QCOMPARE(GitRepositories::git(clone, {u"branch"_s, u"--list"_s, u"tavorn/exportar"_s}).isEmpty(), !kept);
    }

    // While another job holds the runner, a build that reaches it waits and
    // says for whom, even once the other job's record is out of sight; "Parar"
    // ends the wait without touching the other job. Once the runner is free
    // the build runs on it.
    void waitingForTheRunner()
    {
        GitRepositories repos;
        const QString clone = freshClone(repos, u"espera"_s);
        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        AIState &ai = f.state->ai();
        WorkshopState &workshop = f.state->workshop();
        QTemporaryDir programs;
        const QString program = writeScript(programs.filePath(u"claude"_s), "cat >/dev/null\nexec sleep 60\n");
        ai.setClaudeStatus(ClaudeCode::Status{program, u"2.0.0"_s, true, u"claude.ai"_s, std::nullopt});
        f.state->pm().setPmAutoReview(false);

        auto review = ai.runPM(u"Revisar S-1"_s, u"p"_s, std::nullopt, false, false);
        BuildBrief brief;
        brief.id = QUuid::createUuid();
        brief.title = u"Exportar"_s;
        brief.slug = u"exportar"_s;
        brief.task = u"Exporta."_s;
        workshop.startBuild(brief, clone);
        const QString waiting = u"Esperando a que termine «Revisar S-1»…"_s;
        QTRY_COMPARE_WITH_TIMEOUT(ai.pmJob()->step, waiting, 30000);
        QCOMPARE(ai.pmJob()->title, u"Construir Exportar"_s);
        workshop.stopBuild();
        QCOMPARE(ai.pmJob()->error, std::optional<QString>(WorkshopState::stoppedText));
        QCOMPARE(ai.busyJob(), std::optional<QString>(u"Revisar S-1"_s));

        workshop.startBuild(brief, clone);
        QTRY_COMPARE_WITH_TIMEOUT(ai.pmJob()->step, waiting, 30000);
        ai.cancelPMJob();
        QVERIFY(!blockingWait(std::move(review), std::chrono::seconds(30)));
        // The build took the runner: its own job now, on the same program.
        QTRY_COMPARE_WITH_TIMEOUT(ai.busyJob(), std::optional<QString>(u"Construir Exportar"_s), 30000);
        QCOMPARE(ai.pmJob()->title, u"Construir Exportar"_s);
        QVERIFY(ai.pmJob()->step != waiting);
        const BackgroundTask build = *workshop.buildTask();
        workshop.stopBuild();
        blockingWait(build.task.join(), std::chrono::seconds(30));
        QCOMPARE(ai.pmJob()->error, std::optional<QString>(WorkshopState::stoppedText));
        QCOMPARE(ai.busyJob(), std::nullopt);
    }
};

TAVORN_TEST_MAIN(BuildTest)
#include "tst_build.moc"
