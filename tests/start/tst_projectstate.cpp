#include "BlockingWait.h"
#include "GitRepositories.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "pm/PMState.h"
#include "start/ProjectFolderCardModel.h"
#include "start/ProjectState.h"
#include "ui/style/Theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using test::GitRepositories;

// A QSet has no fixed order, so the values are sorted; expected lists must be written in
// alphabetical order.
QStringList rawValues(const QSet<Service> &services)
{
    QStringList values;
    for (const Service service : services)
        values.append(service.rawValue());
    values.sort();
    return values;
}

// A product with a repository, selected, and its folder remembered.
struct ProjectFixture
{
    test::StateFixture fixture;
    Product product;

    explicit ProjectFixture(const QString &name = u"Tienda"_s, const std::optional<QString> &repo = u"ana/tienda"_s)
    {
        product = test::StateFixture::makeProduct(name);
        product.githubRepo = repo;
        fixture.openStore({product});
        fixture.state.setSelectedProductID(product.id);
    }

    ProjectState &project() { return fixture.state.project(); }
    // Stored under the product's own id. It has to come before refreshed(), which reads the folder
    // of the selected product.
    void remember(const QString &folder) { fixture.state.pm().setRepoFolder(folder, product.id); }
    // Blocks until the reading has ended and returns what it left in the state, which is nullopt
    // when the remembered folder no longer exists.
    std::optional<ProjectStatus> refreshed()
    {
        test::blockingWait(project().refreshProject());
        return project().project();
    }
};

// Puts a shell script where the clone looks for gh. The owner's execute permission is needed, or
// the script could not be started and a test would exercise a missing gh instead.
void makeGhStandIn(const QString &script)
{
    const QString path = QDir::homePath() + u"/.local/bin/gh"_s;
    GitRepositories::write(path, script.toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class ProjectStateTest : public QObject
{
    Q_OBJECT

private:
    GitRepositories m_repos;

private Q_SLOTS:
    // Qt Test calls this before every data row as well as every function. A clone takes the first
    // free folder name, so leftovers from one row would change the destination in the next, and a
    // leftover gh would still be run.
    void init()
    {
        QDir(QDir::homePath() + u"/Tavorn"_s).removeRecursively();
        QDir(QDir::homePath() + u"/work"_s).removeRecursively();
        QFile::remove(QDir::homePath() + u"/.local/bin/gh"_s);
    }

    void readsTheGitStateOfARealClone()
    {
        m_repos.makeRemote(u"ana/tienda"_s);
        const QString clone = QDir::homePath() + u"/work/tienda"_s;
        m_repos.clone(u"ana/tienda"_s, clone);
        // Pushed after the clone was made, so the clone knows nothing of these commits until the
        // refresh fetches. Reading local data alone would give 0 behind, not 3.
        m_repos.pushCommits(u"ana/tienda"_s, 3);
        GitRepositories::write(clone + u"/README.md"_s, "cambiado\n");
        // An untracked file counts like a modified one: README.md and this one make the 2
        // uncommitted changes.
        GitRepositories::write(clone + u"/nuevo.txt"_s, "nuevo\n");
        ProjectFixture project;
        project.remember(clone);

        const std::optional<ProjectStatus> status = project.refreshed();
        QVERIFY(status);
        QCOMPARE(status->branch, u"main"_s);
        QCOMPARE(status->uncommitted, 2);
        QCOMPARE(status->ahead, 0);
        QCOMPARE(status->behind, 3);
        QCOMPARE(rawValues(status->detected), QStringList{u"github"_s});
        const ProjectFolderCardModel card = ProjectFolderCardModel::of(project.fixture.state);
        QCOMPARE(card.statusLine.value_or(QString()), u"Rama main · 2 cambios sin commit · 3 nuevos en GitHub"_s);
        QCOMPARE(card.statusColor, Theme::accent);
        QCOMPARE(card.folder.value_or(QString()), u"~/work/tienda"_s);
        QVERIFY(card.showsSync && !card.showsClone);

        // A fast-forward brings the three commits in.
        GitRepositories::git(clone, {u"checkout"_s, u"-q"_s, u"--"_s, u"README.md"_s});
        // The checkout restores README.md but leaves untracked files alone, so this one is deleted
        // by hand. The working tree is then clean and nothing local stands in the way of the sync.
        QFile::remove(clone + u"/nuevo.txt"_s);
        test::blockingWait(project.project().syncProject());
        // There is no refresh in between: syncing itself reads the state again, taking behind from
        // 3 to 0.
        QCOMPARE(project.project().project()->behind, 0);
        QVERIFY(!project.project().projectError());
        QVERIFY(!project.project().projectWorking());
        QCOMPARE(ProjectFolderCardModel::statusLineOf(*project.project().project()),
                 u"Rama main · al día con GitHub"_s);
    }

    // The kind is both the folder's name and the recipe the test follows to build it; the line is
    // the status text expected for it.
    void readsWhatItCanOfOtherFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("no upstream") << u"local"_s << u"Rama main · aún no comparada con GitHub"_s;
        QTest::newRow("origin, a branch of its own")
            << u"unfetched"_s << u"Rama propia · 1 cambio sin commit · aún no comparada con GitHub"_s;
        QTest::newRow("one to push") << u"ahead"_s << u"Rama main · 1 commit por subir"_s;
        QTest::newRow("not a repository") << u"plain"_s << u"No es un repositorio git"_s;
        QTest::newRow("broken HEAD") << u"broken"_s << u"No es un repositorio git"_s;
    }

    void readsWhatItCanOfOtherFolders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, line);
        const QString folder = QDir::homePath() + u"/work/"_s + kind;
        if (kind == u"ahead"_s) {
            m_repos.makeRemote(u"ana/ahead"_s);
            m_repos.clone(u"ana/ahead"_s, folder);
            // One local commit on top of a branch that already tracks its remote makes it 1 ahead
            // and 0 behind.
            GitRepositories::commit(folder, u"b.txt"_s, u"local"_s);
        } else if (kind == u"unfetched"_s) {
            m_repos.makeRemote(u"ana/unfetched"_s);
            m_repos.clone(u"ana/unfetched"_s, folder);
            // The new branch has an origin but no upstream, so there is nothing to count against
            // and the line says it has not been compared yet.
            GitRepositories::git(folder, {u"checkout"_s, u"-q"_s, u"-b"_s, u"propia"_s});
            GitRepositories::write(folder + u"/nuevo.txt"_s, "nuevo\n");
        } else {
            QDir().mkpath(folder);
            // The kinds without a remote share this path: "plain" stays an empty folder, while
            // "local" and "broken" get a repository with one commit.
            if (kind != u"plain"_s) {
                GitRepositories::git(folder, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
                GitRepositories::commit(folder, u"a.txt"_s, u"uno"_s);
            }
            // Comes last because the commit above needs a valid HEAD. The .git folder is still
            // there afterwards, yet the status must treat the folder as no repository.
            if (kind == u"broken"_s)
                GitRepositories::write(folder + u"/.git/HEAD"_s, "basura\n");
        }
        ProjectFixture project;
        project.remember(folder);
        const std::optional<ProjectStatus> status = project.refreshed();
        QVERIFY(status);
        QCOMPARE(ProjectFolderCardModel::statusLineOf(*status), line);
        // Commits waiting to be pushed do not change the colour: the "ahead" row has 0 uncommitted
        // changes and stays muted.
        if (status->uncommitted == 0)
            QCOMPARE(ProjectFolderCardModel::statusColorOf(*status), Theme::textMuted);
        // Syncing a folder with nothing to sync with says so, not that the
        // branches diverged.
        if (!status->hasUpstream && kind != u"ahead"_s) {
            test::blockingWait(project.project().syncProject());
            const QString error = project.project().projectError().value_or(QString());
            // The message follows the repository flag: "local" and "unfetched" are told that the
            // branch follows nothing, "plain" and "broken" that the folder is no repository.
            QVERIFY2(error.startsWith(status->repository ? u"Esta rama aún no sigue"_s : u"Esta carpeta no es"_s),
                     qPrintable(error));
        }
    }

    void dropsAReadingForAFolderNoLongerShown()
    {
        const QString folder = QDir::homePath() + u"/work/a"_s;
        QDir().mkpath(folder);
        ProjectFixture project;
        project.remember(folder);
        // The task is kept without waiting for it, so the selection can change while the reading
        // is under way.
        QCoro::Task<void> reading = project.project().refreshProject();
        // No product in the store has this new id, so when the reading ends its folder is no
        // longer the one shown and the result must be dropped.
        project.fixture.state.setSelectedProductID(QUuid::createUuid());
        test::blockingWait(std::move(reading));
        QVERIFY(!project.project().project());

        // A folder that has gone takes the state with it.
        project.fixture.state.setSelectedProductID(project.product.id);
        // The same folder reads well once its product is selected again, which shows that the
        // empty state above came from the selection and not from the folder.
        QVERIFY(project.refreshed());
        QDir(folder).removeRecursively();
        // The path is still remembered, but a folder missing from disk counts as none. The refresh
        // after it must also clear the state left by the earlier reading.
        QVERIFY(!project.project().projectFolder());
        QVERIFY(!project.refreshed());
    }

    void signingOutForgetsTheFolderState()
    {
        ProjectFixture project;
        // State and error are set by hand, since signing out has to clear both whether or not a
        // folder was ever read.
        project.project().setProject(ProjectStatus{u"main"_s, 1, 0, 0, {}});
        project.project().setProjectError(u"No he podido bajar ana/tienda: falló"_s);
        test::blockingWait(project.fixture.state.signOut(true));
        QVERIFY(!project.project().project());
        QVERIFY(!project.project().projectError());
    }

    // "Mi App" becomes "mi-app", and taken names are passed over by counting up from 2, so with
    // mi-app and mi-app-2 present the clone goes to mi-app-3. A name without letters falls back on
    // the repository, "ana/tienda" giving "ana-tienda".
    void clonesIntoAFreeFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("taken once") << u"Mi App"_s << QStringList{u"mi-app"_s} << u"mi-app-2"_s;
        QTest::newRow("taken twice") << u"Mi App"_s << QStringList{u"mi-app"_s, u"mi-app-2"_s} << u"mi-app-3"_s;
        QTest::newRow("no letters") << u"¡¿?!"_s << QStringList() << u"ana-tienda"_s;
    }

    void clonesIntoAFreeFolder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        m_repos.makeRemote(u"ana/tienda"_s);
        const QString projects = ProjectState::tavornProjectsFolder();
        for (const QString &folder : taken)
            QDir().mkpath(projects + u'/' + folder);
        // gh without a session: it leaves a folder behind and fails.
        makeGhStandIn(u"#!/bin/sh\nmkdir -p \"$4\" && echo a medias > \"$4/parcial\"\n"
                      "echo 'To get started with GitHub CLI, please run:  gh auth login' >&2\nexit 4\n"_s);
        ProjectFixture project(name);

        QCoro::Task<void> clone = project.project().cloneProject();
        // The clone runs up to its first suspension as soon as it is called, so the message is
        // already there before anything waits for it.
        QCOMPARE(project.project().projectWorking().value_or(QString()), u"Bajando ana/tienda de GitHub…"_s);
        const ProjectFolderCardModel busy = ProjectFolderCardModel::of(project.fixture.state);
        QVERIFY(busy.showsClone && !busy.actionsEnabled);
        // A QCoro task cannot be copied, so it is moved into the wait.
        test::blockingWait(std::move(clone));

        const QString destination = projects + u'/' + expected;
        QCOMPARE(project.fixture.state.pm().repoFolder(project.product.id).value_or(QString()), destination);
        // README.md can only come from the second attempt, made after gh failed. The partial file
        // gh left has to be removed in between, because git refuses to clone into a folder that is
        // not empty.
        QVERIFY(QFileInfo::exists(destination + u"/README.md"_s));
        QVERIFY(!QFileInfo::exists(destination + u"/parcial"_s));
        QVERIFY(!project.project().projectWorking());
        QVERIFY(!project.project().projectError());
        // The clone finishes by reading its new folder, so the state is filled without a refresh
        // here.
        QCOMPARE(project.project().project()->branch, u"main"_s);
    }

    // A folder chosen while the clone runs is the one that stays: the
    // clone's end neither replaces it nor reads its own folder, and the
    // folder the clone made goes; one that was there before stays. A second
    // clone pressed meanwhile runs nothing.
    void aFolderChosenDuringACloneWins()
    {
        m_repos.makeRemote(u"ana/tienda"_s);
        const QString projects = ProjectState::tavornProjectsFolder();
        // Takes the name "tienda" beforehand, so the clone has to make "tienda-2". That is the
        // folder that must be gone at the end, while this file must remain.
        GitRepositories::write(projects + u"/tienda/mio.txt"_s, "mío\n");
        const QString runs = QDir::homePath() + u"/gh-runs"_s;
        // This file lies outside the folders init() clears, and the script appends to it, so lines
        // from an earlier run would spoil the count.
        QFile::remove(runs);
        makeGhStandIn(u"#!/bin/sh\necho x >> '%1'\nexit 4\n"_s.arg(runs));
        ProjectFixture project;
        const QString chosen = QDir::homePath() + u"/work/elegida"_s;
        QDir().mkpath(chosen);
        project.project().setFolderChooser([&](const std::optional<QString> &) { return chosen; });

        QCoro::Task<void> clone = project.project().cloneProject();
        // The first clone is still pending here, so this call must return without starting a
        // second one.
        test::blockingWait(project.project().cloneProject());
        // Has to happen before the first task is waited for: the choice must already be stored
        // when the clone ends and decides whether to remember its own folder.
        project.project().chooseProjectFolder();
        test::blockingWait(std::move(clone));
        QCOMPARE(project.fixture.state.pm().repoFolder(project.product.id), std::optional<QString>(chosen));
        QVERIFY(!project.project().projectWorking());
        QCOMPARE(QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"tienda"_s});
        QCOMPARE(QDir(projects + u"/tienda"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"mio.txt"_s});
        QFile ran(runs);
        QVERIFY(ran.open(QIODevice::ReadOnly));
        // Each run of the script appends one line, so a single "x" proves that gh ran once for the
        // two calls.
        QCOMPARE(ran.readAll(), QByteArray("x\n"));
    }

    void aFailedCloneSaysWhy()
    {
        // No remote is made for this repository and no gh script is written, so the clone has
        // nothing to succeed with.
        ProjectFixture project(u"Nada"_s, u"ana/nada"_s);
        test::blockingWait(project.project().cloneProject());
        const QString error = project.project().projectError().value_or(QString());
        // The fixed start of the message is 29 characters long, so a size over 30 means that a
        // reason of at least two characters follows it.
        QVERIFY2(error.startsWith(u"No he podido bajar ana/nada: "_s) && error.size() > 30, qPrintable(error));
        QVERIFY(!project.project().projectWorking());
        QVERIFY(!project.fixture.state.pm().repoFolder(project.product.id));
        QVERIFY(!QFileInfo::exists(ProjectState::tavornProjectsFolder() + u"/nada"_s));
    }

    // The first name begins with dashes, which a command would read as an option; the second has
    // ".." parts that would lead out of the projects folder.
    void refusesAnUnsafeRepositoryName_data()
    {
        QTest::addColumn<QString>("repo");
        QTest::newRow("an option") << u"--upload-pack=touch /tmp/x/app"_s;
        QTest::newRow("climbs out") << u"x/../../../Projects/app"_s;
    }

    void refusesAnUnsafeRepositoryName()
    {
        QFETCH(QString, repo);
        // The script leaves this file if it is ever run, so its absence shows that the name was
        // refused before any command started.
        const QString marker = QDir::homePath() + u"/gh-ran"_s;
        makeGhStandIn(u"#!/bin/sh\ntouch '%1'\n"_s.arg(marker));
        ProjectFixture project(u"Peligro"_s, repo);
        test::blockingWait(project.project().cloneProject());
        QVERIFY(project.project().projectError().value_or(QString()).contains(u"no es el nombre de un repositorio"_s));
        QVERIFY(!QFileInfo::exists(marker));
        // Cleared by init(), so its absence means that the refusal also comes before any folder is
        // created.
        QVERIFY(!QFileInfo::exists(ProjectState::tavornProjectsFolder()));
        QVERIFY(!project.project().projectWorking());
    }

    // Both rows sync the same diverged clone and differ only in the count known beforehand: 2
    // uncommitted changes put the advice about them first, 0 gives the one about diverged
    // branches.
    void aFailedSyncSaysWhatToDo_data()
    {
        QTest::addColumn<int>("knownUncommitted");
        QTest::addColumn<QString>("error");
        QTest::newRow("uncommitted known")
            << 2 << u"Tienes cambios sin guardar en un commit: guárdalos o descártalos y vuelve a sincronizar."_s;
        QTest::newRow("diverged") << 0
                                  << u"No se puede traer sin mezclar: tu rama y la de GitHub han cambiado las dos. "
                                     "Resuélvelo en tu editor."_s;
    }

    void aFailedSyncSaysWhatToDo()
    {
        QFETCH(int, knownUncommitted);
        QFETCH(QString, error);
        m_repos.makeRemote(u"ana/sync"_s);
        const QString clone = QDir::homePath() + u"/work/sync"_s;
        m_repos.clone(u"ana/sync"_s, clone);
        m_repos.pushCommits(u"ana/sync"_s, 1);
        // One new commit on the remote and another here leave each side with something the other
        // lacks, so a fast-forward is impossible.
        GitRepositories::commit(clone, u"mio.txt"_s, u"mío"_s);
        ProjectFixture project;
        project.remember(clone);
        ProjectStatus known;
        known.uncommitted = knownUncommitted;
        // Set by hand and not read from the clone, which has no uncommitted changes: the message
        // is chosen from the count already in the state when the sync starts.
        project.project().setProject(known);
        test::blockingWait(project.project().syncProject());
        QCOMPARE(project.project().projectError().value_or(QString()), error);
        QVERIFY(!project.project().projectWorking());
        // The failed sync has read the folder again, replacing the state set by hand, whose ahead
        // and behind were not set, with 1 and 1.
        QCOMPARE(project.project().project()->ahead, 1);
        QCOMPARE(project.project().project()->behind, 1);
    }

    // Each entry is "path=content". An expo key alone also brings in both app stores. Names count
    // as quoted keys and not as words in a description, and package.json files are searched for in
    // subfolders such as web, but not in node_modules or folders starting with a dot.
    void detectsServices_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("services");
        // Trailing spaces keep the JSON valid, so it is the size alone that makes the "3 MB
        // manifest" row find nothing, although it names expo.
        const QByteArray big(3'000'000, ' ');
        QTest::newRow("only .git") << QStringList{u".git/HEAD=ref: refs/heads/main"_s} << QStringList{u"github"_s};
        QTest::newRow("expo and supabase")
            << QStringList{u"package.json={\"dependencies\": {\"expo\": \"51\", \"@supabase/supabase-js\": \"2\"}}"_s}
            << QStringList{u"appstore"_s, u"expo"_s, u"googleplay"_s, u"supabase"_s};
        QTest::newRow("stripe in prose") << QStringList{u"package.json={\"description\": \"cobros con stripe\"}"_s}
                                         << QStringList();
        QTest::newRow("stripe key") << QStringList{u"package.json={\"@stripe/stripe-js\": \"1\"}"_s}
                                    << QStringList{u"stripe"_s};
        QTest::newRow("3 MB manifest") << QStringList{u"package.json={\"expo\": \"51\"}"_s + QString::fromLatin1(big)}
                                       << QStringList();
        QTest::newRow("xcode project") << QStringList{u"MyApp.xcodeproj/project.pbxproj=x"_s}
                                       << QStringList{u"appstore"_s};
        QTest::newRow("node_modules skipped")
            << QStringList{u"node_modules/package.json={\"expo\": \"1\", \"posthog-js\": \"1\"}"_s,
                           u".github/package.json={\"posthog-js\": \"1\"}"_s}
            << QStringList();
        QTest::newRow("monorepo package")
            << QStringList{u"web/package.json={\"posthog-js\": \"1\"}"_s} << QStringList{u"posthog"_s};
        QTest::newRow("gradle") << QStringList{u"app/build.gradle.kts=applicationId = \"es.ana\""_s}
                                << QStringList{u"googleplay"_s};
    }

    void detectsServices()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, services);
        QTemporaryDir folder;
        // Splits at the first "=" only: "app/build.gradle.kts=applicationId = ..." gives the path
        // before it, and everything after it, later "=" signs included, is the content.
        for (const QString &file : files)
            GitRepositories::write(folder.filePath(file.section(u'=', 0, 0)), file.section(u'=', 1).toUtf8());
        QCOMPARE(rawValues(ProjectState::detectServices(folder.path())), services);
    }

    void readsOnlyRegularFiles()
    {
        // A pipe named like a manifest would block a read for ever.
        QTemporaryDir folder;
        QVERIFY(mkfifo(QFile::encodeName(folder.filePath(u"package.json"_s)).constData(), 0600) == 0);
        // Even an empty eas.json stands for expo and both stores, so finding all three shows that
        // the scan passed over the pipe and went on.
        GitRepositories::write(folder.filePath(u"eas.json"_s), "{}");
        QCOMPARE(rawValues(ProjectState::detectServices(folder.path())),
                 (QStringList{u"appstore"_s, u"expo"_s, u"googleplay"_s}));
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::ProjectStateTest)
#include "tst_projectstate.moc"
