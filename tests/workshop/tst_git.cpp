/*
 * Checks branch slugs, the queue that admits one change to a repository at a time, the git runner
 * and the making of agent worktrees, the last two against real repositories in the test's home. A
 * worktree case builds its repositories with GitRepositories, waits for a WorkshopState coroutine
 * through blockingWait, and then asks git itself about the branch and its start commit. Failures
 * arrive as a BuildError thrown out of the awaited task, which buildErrorOf turns into a message
 * to compare. Worktrees live under one folder per product, so clones of the same product compete
 * for folder names.
 */
#include "BlockingWait.h"
#include "GitRepositories.h"
#include "TavornTest.h"
#include "app/AppState.h"
#include "model/BuildBrief.h"
#include "workshop/BuildError.h"
#include "workshop/RepositoryQueue.h"

#include "workshop/WorkshopState.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using test::GitRepositories;

// Worktrees of a product sit under its id in upper case, where QUuid::toString() gives lower case.
// The closing slash lets callers append a folder name directly.
QString worktreesOf(const QUuid &productID)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tavorn/worktrees/"_s
        + productID.toString(QUuid::WithoutBraces).toUpper() + u'/';
}

// The message of the BuildError the task throws; empty when it throws none.
template <typename T> QString buildErrorOf(QCoro::Task<T> task)
{
    // A BuildError without words gives an empty text as well, so an empty result does not prove
    // success. Other exceptions pass through.
    try {
        test::blockingWait(std::move(task));
    } catch (const BuildError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class GitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void branchSlug_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        QTest::newRow("six words") << u"¿Qué pasa con el menú de ajustes del perfil?"_s << u"que-pasa-con-el-menu-de"_s;
        QTest::newRow("accents and digits") << u"Árbol de decisión: versión 2"_s << u"arbol-de-decision-version-2"_s;
        QTest::newRow("a page code") << u"S-12 Pagos con Stripe"_s << u"s-12-pagos-con-stripe"_s;
        // The tilde goes like an accent, and two spaces make one dash.
        QTest::newRow("ñ") << u"Ñandú  Año"_s << u"nandu-ano"_s;
        QTest::newRow("other scripts") << u"Café ☕ 東京"_s << u"cafe-東京"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("punctuation") << u"¡¿?!"_s << QString();
        QTest::newRow("dashes") << u"— · —"_s << QString();
        // Branch and folder names are file names: at most 255 bytes.
        QTest::newRow("one long word") << QString(300, u'a') << QString(100, u'a');
        // The limit is 100 bytes of UTF-8, not 100 letters: 33 of these take 99 bytes and a 34th
        // would make 102.
        QTest::newRow("a long word of three-byte letters") << QString(90, QChar(0x6771)) << QString(33, QChar(0x6771));
        // The slug would be 99 letters, a dash and bb. Cut at 100 it ends in the dash, which is
        // then dropped, leaving 99.
        QTest::newRow("cut after a dash") << QString(99, u'a') + u" bb"_s << QString(99, u'a');
    }

    void branchSlug()
    {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(BuildBrief::branchSlug(text), slug);
    }

    // Turns on one repository, named by its folder or by its git folder,
    // run one after another; another repository's turn waits for none.
    void oneChangeToARepositoryAtATime()
    {
        const QString repo = QDir::homePath() + u"/uno"_s;
        const QString other = QDir::homePath() + u"/dos"_s;
        QDir().mkpath(repo + u"/.git"_s);
        QDir().mkpath(other);
        RepositoryQueue queue;
        // Held in an optional because a Turn is given back by destroying it: reset() is what lets
        // the next one in.
        std::optional<RepositoryQueue::Turn> first = test::blockingWait(queue.turn(repo));
        // The .git folder with a closing slash and the path through ./ must both come out as repo.
        // Were either taken for a different repository, its turn would be ready at once and the
        // check below would fail.
        QCoro::Task<RepositoryQueue::Turn> second = queue.turn(repo + u"/.git/"_s);
        QCoro::Task<RepositoryQueue::Turn> third = queue.turn(QDir::homePath() + u"/./uno"_s);
        QCoro::Task<RepositoryQueue::Turn> elsewhere = queue.turn(other);
        QVERIFY(elsewhere.isReady());
        QVERIFY(!second.isReady() && !third.isReady());
        first.reset();
        std::optional<RepositoryQueue::Turn> held = test::blockingWait(std::move(second));
        // Gives the third turn a chance to slip in before the check; without it a wrong wake-up
        // still waiting in the event loop would go unseen.
        QCoreApplication::processEvents();
        QVERIFY(!third.isReady());
        held.reset();
        test::blockingWait(std::move(third));
        test::blockingWait(std::move(elsewhere));
    }

    void gitGivesTrimmedOutputOrItsError()
    {
        test::GitRepositories repos;
        const QString folder = QDir::homePath() + u"/repo"_s;
        QDir().mkpath(folder);
        test::GitRepositories::git(folder, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        test::GitRepositories::commit(folder, u"a.txt"_s, u"uno"_s);
        const QStringList branch{u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s};
        QCOMPARE(test::blockingWait(WorkshopState::git(folder, branch)), u"main"_s);

        const QStringList unknown{u"rev-parse"_s, u"--verify"_s, u"refs/heads/nada"_s};
        try {
            test::blockingWait(WorkshopState::git(folder, unknown));
            QFAIL("an unknown branch should fail");
        } catch (const BuildError &error) {
            QCOMPARE(error.message(), u"fatal: Needed a single revision"_s);
        }
        // A failure with nothing on standard error.
        const QStringList quiet{u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/nada"_s};
        // buildErrorOf would not do here, as it gives the same empty text when nothing is thrown.
        // QFAIL tells the two apart.
        try {
            test::blockingWait(WorkshopState::git(folder, quiet));
            QFAIL("an unknown branch should fail");
        } catch (const BuildError &error) {
            QCOMPARE(error.message(), QString());
        }
        // An alias starting with ! runs a shell command. echo prints a bare newline and succeeds,
        // so this is a success whose trimmed output is empty.
        const QStringList blankLine{u"-c"_s, u"alias.blank=!echo"_s, u"blank"_s};
        QCOMPARE(test::blockingWait(WorkshopState::git(folder, blankLine)), QString());
    }

    // A clone of a bare origin: branches take the next free name, start at
    // the fetched origin/main, track nothing, and leave the person's branch
    // and uncommitted file as they were.
    void worktreesOfAClone_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("branch");
        // An empty slug falls back to cambio.
        QTest::newRow("first") << QStringList() << QString() << u"tavorn/cambio"_s;
        QTest::newRow("taken") << QStringList{u"tavorn/cambio"_s} << QString() << u"tavorn/cambio-2"_s;
        QTest::newRow("two taken") << QStringList{u"tavorn/exportar-a-csv"_s, u"tavorn/exportar-a-csv-2"_s}
                                   << u"exportar-a-csv"_s << u"tavorn/exportar-a-csv-3"_s;
    }

    void worktreesOfAClone()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, slug);
        QFETCH(QString, branch);
        GitRepositories repos;
        repos.makeRemote(u"acme/app"_s);
        const QString clone = repos.home() + u"/code/app"_s;
        QDir(clone).removeRecursively();
        repos.clone(u"acme/app"_s, clone);
        // The person's branch has a commit that origin/main lacks, so a worktree begun at the
        // clone's HEAD would contain mio.txt.
        GitRepositories::git(clone, {u"checkout"_s, u"-q"_s, u"-b"_s, u"mio"_s});
        GitRepositories::commit(clone, u"mio.txt"_s, u"Lo mío"_s);
        for (const QString &taken : existing)
            GitRepositories::git(clone, {u"branch"_s, taken, u"main"_s});
        GitRepositories::write(clone + u"/borrador.txt"_s, "sin guardar\n");
        // origin/main moves on after the clone: the worktree starts there.
        repos.pushCommits(u"acme/app"_s, 1);

        const QUuid product = QUuid::createUuid();
        const AgentWorktree made = test::blockingWait(WorkshopState::makeAgentWorktree(clone, product, slug));
        QCOMPARE(made.branch, branch);
        // The slash becomes a dash, so tavorn/cambio-2 is the single folder tavorn-cambio-2 and
        // not one inside another.
        QCOMPARE(made.folder, worktreesOf(product) + QString(branch).replace(u'/', u'-'));
        QVERIFY(QFileInfo(made.folder + u"/README.md"_s).isFile());
        // n0.txt came with the push made after the clone, so it is here only if origin/main was
        // fetched first.
        QVERIFY(QFileInfo(made.folder + u"/n0.txt"_s).isFile());
        QVERIFY(!QFileInfo::exists(made.folder + u"/mio.txt"_s));
        QCOMPARE(GitRepositories::git(made.folder, {u"branch"_s, u"--show-current"_s}).trimmed(), branch);
        QCOMPARE(GitRepositories::git(made.folder, {u"rev-parse"_s, u"HEAD"_s}),
                 GitRepositories::git(clone, {u"rev-parse"_s, u"origin/main"_s}));
        // Branching from origin/main makes git set an upstream by default; the missing merge key
        // shows that none was set.
        QCOMPARE(GitRepositories::git(clone, {u"config"_s, u"--get"_s, u"branch."_s + branch + u".merge"_s}),
                 QString());
        QCOMPARE(GitRepositories::git(clone, {u"branch"_s, u"--show-current"_s}).trimmed(), u"mio"_s);
        QCOMPARE(GitRepositories::git(clone, {u"status"_s, u"--porcelain"_s}).trimmed(), u"?? borrador.txt"_s);
    }

    // Without a remote the branch starts at HEAD; a folder whose .git is a
    // file (a worktree itself) is a repository too.
    void worktreesWithoutOrigin()
    {
        GitRepositories repos;
        const QString repo = repos.home() + u"/solo"_s;
        QDir().mkpath(repo);
        GitRepositories::git(repo, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        GitRepositories::commit(repo, u"a.txt"_s, u"uno"_s);
        // rama is one commit ahead of main, which tells a start at HEAD from a start at main.
        GitRepositories::git(repo, {u"checkout"_s, u"-q"_s, u"-b"_s, u"rama"_s});
        GitRepositories::commit(repo, u"b.txt"_s, u"dos"_s);
        const QUuid product = QUuid::createUuid();
        const AgentWorktree made = test::blockingWait(WorkshopState::makeAgentWorktree(repo, product, u"s-1-algo"_s));
        QCOMPARE(made.branch, u"tavorn/s-1-algo"_s);
        QCOMPARE(GitRepositories::git(made.folder, {u"rev-parse"_s, u"HEAD"_s}),
                 GitRepositories::git(repo, {u"rev-parse"_s, u"rama"_s}));

        QVERIFY(QFileInfo(made.folder + u"/.git"_s).isFile());
        const AgentWorktree nested
            = test::blockingWait(WorkshopState::makeAgentWorktree(made.folder, product, u"s-1-algo"_s));
        // A worktree shares its branches with the repository it came from, so tavorn/s-1-algo is
        // already taken here.
        QCOMPARE(nested.branch, u"tavorn/s-1-algo-2"_s);
        QVERIFY(QFileInfo(nested.folder + u"/b.txt"_s).isFile());
    }

    // A folder without .git is refused before any git runs; a refusal of
    // git is its own words, never an empty message.
    void refusals()
    {
        GitRepositories repos;
        const QString plain = repos.home() + u"/carpeta"_s;
        QDir().mkpath(plain);
        const QUuid product = QUuid::createUuid();
        QCOMPARE(buildErrorOf(WorkshopState::makeAgentWorktree(plain, product, u"x"_s)),
                 u"Esa carpeta no es un repositorio de git."_s);
        // The product id is new, so a folder under it could only have been left by the refused
        // call.
        QVERIFY(!QFileInfo::exists(worktreesOf(product)));

        // An empty repository has no HEAD to start from.
        const QString empty = repos.home() + u"/vacio"_s;
        QDir().mkpath(empty);
        GitRepositories::git(empty, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        const QString refused = buildErrorOf(WorkshopState::makeAgentWorktree(empty, product, u"x"_s));
        QVERIFY2(refused.contains(u"HEAD"_s), qPrintable(refused));
    }

    // The code folder now points at another clone of the product: the first
    // clone's worktree folders are in the way of branch names the new clone
    // has never used, and are passed over like taken branches.
    void worktreesOfASecondClone()
    {
        GitRepositories repos;
        repos.makeRemote(u"acme/app"_s);
        const QString first = repos.home() + u"/code/app"_s;
        const QString second = repos.home() + u"/Tavorn/app"_s;
        for (const QString &clone : {first, second}) {
            QDir(clone).removeRecursively();
            repos.clone(u"acme/app"_s, clone);
        }
        const QUuid product = QUuid::createUuid();
        const AgentWorktree before
            = test::blockingWait(WorkshopState::makeAgentWorktree(first, product, u"s-1-algo"_s));
        // Blocks the second name with a folder that no branch goes with. It has to hold something,
        // since git accepts an empty folder for a new worktree.
        QDir().mkpath(worktreesOf(product) + u"tavorn-s-1-algo-2/ocupado"_s);

        const AgentWorktree after
            = test::blockingWait(WorkshopState::makeAgentWorktree(second, product, u"s-1-algo"_s));
        // The second clone has no tavorn/ branch of its own. Its first name meets the first
        // clone's worktree folder, the -2 name meets the occupied folder, and -3 is free.
        QCOMPARE(after.branch, u"tavorn/s-1-algo-3"_s);
        QCOMPARE(after.folder, worktreesOf(product) + u"tavorn-s-1-algo-3"_s);
        QCOMPARE(GitRepositories::git(after.folder, {u"branch"_s, u"--show-current"_s}).trimmed(), after.branch);
        QCOMPARE(GitRepositories::git(before.folder, {u"branch"_s, u"--show-current"_s}).trimmed(), before.branch);
        QVERIFY(QFileInfo::exists(worktreesOf(product) + u"tavorn-s-1-algo-2/ocupado"_s));
    }

    // A refusal the person reads comes in their language, not in the C
    // locale the parsed commands need.
    void refusalsInThePersonsLanguage()
    {
        GitRepositories repos;
        const QString repo = repos.home() + u"/solo"_s;
        QDir().mkpath(repo + u"/ocupada/algo"_s);
        GitRepositories::git(repo, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        GitRepositories::commit(repo, u"a.txt"_s, u"uno"_s);
        // The tests run under C.UTF-8, where gettext honours LANGUAGE.
        QVERIFY(!qEnvironmentVariableIsSet("LANGUAGE"));
        // Set for this whole process, so that the git it starts inherits it.
        qputenv("LANGUAGE", "es");
        const QString refused = buildErrorOf(WorkshopState::git(repo, {u"worktree"_s, u"add"_s, repo + u"/ocupada"_s}));
        // Unset before the check, because a failing QVERIFY2 returns at once and would leave
        // Spanish on for whatever runs next.
        qunsetenv("LANGUAGE");
        // Needs git's Spanish messages installed on the machine.
        QVERIFY2(refused.contains(u"ya existe"_s), qPrintable(refused));
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::GitTest)
#include "tst_git.moc"
