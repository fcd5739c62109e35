// Workshops against real git, with Claude Code signed out so that every
// turn ends at once: opening, the prompts, the git actions, the promise that
// nothing unsaved is thrown away unasked, and requested changes.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "GitRepositories.h"
#include "GoldenFile.h"
#include "SpecInDesign.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "pm/PMState.h"
#include "workshop/WorkshopState.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// The full reply a turn gives when Claude Code is signed out. Tests compare it whole with message
// texts and search for it in the stored record, so a change of wording in the program must be
// repeated here.
const QString needsClaude = u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s;
// The alert for a product without a code folder, expected both when a spec is opened and when a
// change is to be done now.
const QString needsFolder = u"Para construir, Tavorn necesita la carpeta del proyecto en este ordenador. Elígela en "
                            "Producción › Conectar servicio."_s;

QString git(const QString &folder, const QStringList &arguments)
{
    // Git ends its output with a newline; trimming lets a hash or a branch name be compared
    // directly, and makes blank output an empty string.
    return GitRepositories::git(folder, arguments).trimmed();
}

bool branchExists(const QString &repo, const QString &branch)
{
    // For a branch that does not exist, git branch --list prints nothing and still succeeds, so
    // the output decides, not an exit code. The name itself is not compared because git puts a
    // mark before a branch checked out in a worktree.
    return !git(repo, {u"branch"_s, u"--list"_s, branch}).isEmpty();
}

// A product "Alfa" with a spec S-7 "Exportar a CSV" in design and its code
// folder, a clone of acme/app.
struct WorkshopFixture : LocalSpecInDesign
{
    // The base fixture is complete before this body runs, so its clone and product can be used
    // here. Tests that need no code folder clear it afterwards with an empty string.
    WorkshopFixture() { f.state.pm().setRepoFolder(clone, product.id); }

    WorkshopState &workshops() { return f.state.workshop(); }
    // Looks the page up again by id, so the summary carries its present status and not the one in
    // the copy the test holds.
    PageSummary summary(const LocalPage &page) const { return f.page(page.id).summary(); }

    // For openings that must succeed. It returns a value, so QVERIFY, which returns nothing on
    // failure, cannot be used; qFatal ends the whole run instead, with the alert's text as the
    // reason. Tests of failed openings call openWorkshop themselves.
    Workshop open(const LocalPage &page)
    {
        blockingWait(workshops().openWorkshop(summary(page)), 60s);
        const std::optional<Workshop> opened = workshops().workshop(page.id);
        if (!opened)
            qFatal("no workshop: %s", qPrintable(f.state.sheets().errorMessage().value_or(QString())));
        return *opened;
    }

    QList<WorkshopChange> changes(const LocalPage &page)
    {
        return blockingWait(workshops().workshopChanges(page.id), 60s);
    }
    QString diff(const LocalPage &page, const QString &file)
    {
        return blockingWait(workshops().workshopDiff(page.id, file), 60s);
    }
    QString save(const LocalPage &page) { return blockingWait(workshops().saveWorkshop(page.id), 60s); }
};

} // namespace

// The class has no fields: each test that needs state builds its own fixture, so no test or data
// row depends on what an earlier one left.
class WorkshopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prompts()
    {
        // The prompt builders are static and need neither a store nor a repository; a page made by
        // hand is enough.
        LocalPage spec = LocalPage::newIn(QUuid::createUuid(), std::nullopt, PageKind::spec, 1, PageStatus::design,
                                          QUuid(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s), QDateTime());
        spec.title = u"Exportar a CSV"_s;
        spec.number = 7;
        // The spec's own id is random on each run, so the match with the fixed golden text holds
        // only while the prompt leaves that id out. The second id is a constant and may appear.
        const QList<QUuid> pages{spec.id, QUuid(u"0c2e3a4b-5d6e-4f70-8192-a3b4c5d6e7f8"_s)};
        QCOMPARE(WorkshopState::specOpeningPrompt(u"Alfa"_s, spec.summary(), u"tavorn/s-7-exportar-a-csv"_s, pages),
                 TAVORN_GOLDEN(u"workshop-spec.txt"_s));
        // Without a number the code's place stays empty between its two spaces, hence the two
        // spaces in a row in the expected text.
        spec.number.reset();
        QVERIFY(WorkshopState::specOpeningPrompt(u"Alfa"_s, spec.summary(), u"tavorn/x"_s, pages)
                    .contains(u"conversando, la spec  «Exportar a CSV». "_s));

        LocalPage change = spec;
        change.number = 12;
        QCOMPARE(WorkshopState::changeOpeningPrompt(u"Alfa"_s, change.summary(),
                                                    u"tavorn/s-12-pon-el-boton-de-exportar"_s,
                                                    u"Pon el botón de exportar en verde"_s),
                 TAVORN_GOLDEN(u"workshop-change.txt"_s));
        QCOMPARE(WorkshopState::publishPrompt(u"S-12"_s, u"tavorn/s-12-pon-el-boton-de-exportar"_s, true),
                 TAVORN_GOLDEN(u"publish-change.txt"_s));
        // The last argument tells a requested change from a spec: true gives the golden text
        // above, false must drop the sentence about a change and end by asking for the link in the
        // spec.
        const QString forSpec
            = WorkshopState::publishPrompt(u"S-12"_s, u"tavorn/s-12-pon-el-boton-de-exportar"_s, false);
        QVERIFY(!forSpec.contains(u"Como es un cambio"_s));
        QVERIFY(forSpec.endsWith(u"Añade el enlace del PR a la spec. Termina con la dirección del PR."_s));
    }

    // A worktree of its own on a branch named after the spec, at the remote's
    // main; the page moves to build and the screen to the workshop; the
    // opening turn, without Claude Code, says so in the reply and nothing
    // shows the hidden prompt. Opening again only shows the screen.
    void openingASpec()
    {
        WorkshopFixture w;
        const Workshop opened = w.open(w.spec);
        QCOMPARE(opened.branch, u"tavorn/s-7-exportar-a-csv"_s);
        // The base is the commit of origin/main as the clone knows it. The second-press test
        // counts the branch's commits from this same point.
        QCOMPARE(opened.base, git(w.clone, {u"rev-parse"_s, u"origin/main"_s}));
        QCOMPARE(git(opened.folder, {u"branch"_s, u"--show-current"_s}), opened.branch);
        QCOMPARE(w.f.page(w.spec.id).status, PageStatus::build);
        QCOMPARE(w.f.state.screen(), AppScreen::workshop(w.spec.id));
        QCOMPARE(opened.messages.size(), 1);
        QVERIFY(opened.messages[0].fromTavorn);
        QCOMPARE(opened.messages[0].text, needsClaude);
        QCOMPARE(w.workshops().workshopRunning(), std::nullopt);
        QCOMPARE(w.workshops().workshopTask().has_value(), false);
        // QUuid writes its digits in lower case, while the stored key has them in capitals and
        // without braces, so both steps are needed to find the record.
        const QString key = u"workshop."_s + w.spec.id.toString(QUuid::WithoutBraces).toUpper();
        QVERIFY(w.f.defaults.string(key)->contains(needsClaude));

        // Undoes the two visible effects of the first opening, status and screen, so the second
        // opening shows which of them it repeats: the screen changes back, the status stays in
        // design.
        w.f.state.setStatus(PageStatus::design, w.spec.id);
        w.f.state.show(AppScreen::board());
        // Comparing the whole workshop also shows that no second opening turn ran, since that
        // would have added a message.
        QCOMPARE(w.open(w.spec), opened);
        QCOMPARE(w.f.page(w.spec.id).status, PageStatus::design);
        QCOMPARE(w.f.state.screen(), AppScreen::workshop(w.spec.id));
        QCOMPARE(git(w.clone, {u"branch"_s, u"--list"_s, u"--format=%(refname:short)"_s, u"tavorn/*"_s}),
                 u"tavorn/s-7-exportar-a-csv"_s);

        // After a restart with the worktree deleted by hand: a new branch and
        // a new conversation, stored in place of the old one.
        QDir(opened.folder).removeRecursively();
        // A second fixture plays the restarted program. It starts with its own store and settings,
        // so the product, page, code folder, Claude Code status and stored record are each carried
        // over before the workshop is opened.
        StateFixture restarted;
        restarted.openStore({w.product});
        restarted.state.setSelectedProductID(w.product.id);
        restarted.state.store()->put(w.f.page(w.spec.id));
        restarted.state.pm().setRepoFolder(w.clone, w.product.id);
        // Keeps Claude Code signed out here too, so that the new opening turn also ends at once
        // with a single reply.
        restarted.state.ai().setClaudeStatus(w.f.state.ai().claudeStatus());
        restarted.defaults.setValue(key, w.f.defaults.value(key));
        blockingWait(restarted.state.workshop().openWorkshop(w.f.page(w.spec.id).summary()), 60s);
        const std::optional<Workshop> again = restarted.state.workshop().workshop(w.spec.id);
        QVERIFY(again);
        // Deleting the folder left the old branch in the clone, so its name is taken and the new
        // one gets the suffix -2.
        QCOMPARE(again->branch, u"tavorn/s-7-exportar-a-csv-2"_s);
        QCOMPARE(again->messages.size(), 1);
        QVERIFY(restarted.defaults.string(key)->contains(u"tavorn/s-7-exportar-a-csv-2"_s));
    }

    void openingFails_data()
    {
        QTest::addColumn<QString>("folder"); // "-" for none
        QTest::addColumn<QString>("error");
        QTest::newRow("no code folder") << u"-"_s << needsFolder;
        QTest::newRow("not a repository") << u"plain"_s << u"Esa carpeta no es un repositorio de git."_s;
    }

    void openingFails()
    {
        QFETCH(QString, folder);
        QFETCH(QString, error);
        WorkshopFixture w;
        // The fixture has already set a valid folder, so this row must clear it rather than leave
        // it alone.
        if (folder == u"-"_s) {
            w.f.state.pm().setRepoFolder(QString(), w.product.id);
        } else {
            QDir().mkpath(w.repos.home() + u'/' + folder);
            w.f.state.pm().setRepoFolder(w.repos.home() + u'/' + folder, w.product.id);
        }
        // Called directly because the fixture's open() would end the run when no workshop results.
        blockingWait(w.workshops().openWorkshop(w.summary(w.spec)), 60s);
        QCOMPARE(w.f.state.sheets().errorMessage(), std::optional<QString>(error));
        QCOMPARE(w.workshops().workshop(w.spec.id), std::nullopt);
        // A failed opening must leave no trace: the page keeps its status, and no settings key
        // containing "workshop." remains that a later start could take for a workshop.
        QCOMPARE(w.f.page(w.spec.id).status, PageStatus::design);
        QVERIFY(w.f.defaults.keys().filter(u"workshop."_s).isEmpty());
    }

    // Everything the branch changed since it began, committed or not, each
    // with a diff: a new file all added, a binary file 0/0, a rename as its
    // two paths, a name outside ASCII. "Guardar" commits with the spec's
    // code and title, keeps the counts, and a second one finds nothing new.
    void changesAndSaving()
    {
        WorkshopFixture w;
        const Workshop opened = w.open(w.spec);
        GitRepositories::write(opened.folder + u"/exportar.ts"_s, "uno\ndos\ntres\n");
        // The length is given because the data holds zero bytes: without it QByteArray would stop
        // at the first one and keep 4 of the 8 bytes. Those zeros are also what makes git treat
        // the file as binary.
        GitRepositories::write(opened.folder + u"/logo.png"_s, QByteArray("\x89PNG\0\0\x01\x02", 8));
        GitRepositories::write(opened.folder + u"/menú.txt"_s, "carta\n");
        // git mv stages the rename while the files written above stay untracked, so the list has
        // to join both kinds of change.
        git(opened.folder, {u"mv"_s, u"README.md"_s, u"LEEME.md"_s});

        // The comparison goes by position, so the order counts too: capitals come before small
        // letters. README.md has one line, so its rename gives one line added under the new name
        // and one removed under the old.
        const QList<WorkshopChange> expected{{u"LEEME.md"_s, 1, 0},
                                             {u"README.md"_s, 0, 1},
                                             {u"exportar.ts"_s, 3, 0},
                                             {u"logo.png"_s, 0, 0},
                                             {u"menú.txt"_s, 1, 0}};
        QCOMPARE(w.changes(w.spec), expected);
        QVERIFY(w.diff(w.spec, u"exportar.ts"_s).contains(u"+dos\n+tres"_s));
        QVERIFY(w.diff(w.spec, u"menú.txt"_s).contains(u"+carta"_s));
        QVERIFY(w.diff(w.spec, u"LEEME.md"_s).contains(u"+Primera versión"_s));
        QVERIFY(w.diff(w.spec, u"README.md"_s).contains(u"-Primera versión"_s));
        QVERIFY(w.diff(w.spec, u"logo.png"_s).contains(u"Binary files"_s));
        // A file the branch did not change gives an empty diff, not an error.
        QCOMPARE(w.diff(w.spec, u"no-existe.txt"_s), QString());

        QCOMPARE(w.save(w.spec), u"Guardado en la rama tavorn/s-7-exportar-a-csv."_s);
        QCOMPARE(git(opened.folder, {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"S-7 Exportar a CSV"_s);
        QCOMPARE(git(opened.folder, {u"status"_s, u"--porcelain"_s}), QString());
        // The counts survive the commit because they are taken from the workshop's base and not
        // from the last commit.
        QCOMPARE(w.changes(w.spec), expected);
        QCOMPARE(w.save(w.spec), u"No hay cambios nuevos que guardar."_s);

        // A page without a number commits with its title alone; the
        // workshop of a page of another product saves nothing.
        const LocalPage untitled = w.addSpec(u"  Ajustes del perfil "_s, std::nullopt);
        const Workshop other = w.open(untitled);
        GitRepositories::write(other.folder + u"/perfil.ts"_s, "x\n");
        // With no number there is no s-7- part, and the spaces around the title are dropped: "
        // Ajustes del perfil " becomes ajustes-del-perfil.
        QCOMPARE(w.save(untitled), u"Guardado en la rama tavorn/ajustes-del-perfil."_s);
        QCOMPARE(git(other.folder, {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"Ajustes del perfil"_s);
        const Product second = StateFixture::makeProduct(u"Beta"_s);
        // Both products are put in the store before the second is selected. The workshop of the
        // first still exists, so what is tested next is the selection alone.
        w.f.state.store()->setProducts({w.product, second});
        w.f.state.setSelectedProductID(second.id);
        // The empty answer differs from the sentence for nothing new to save, which shows that the
        // call was turned away and did not merely find a clean worktree.
        QCOMPARE(w.save(untitled), QString());
    }

    // Pressed again before the first press has finished: one worktree and
    // branch, one commit, and the second "Guardar" answers nothing rather
    // than git's index lock error.
    void aSecondPressWhileTheFirstRunsDoesNothing()
    {
        WorkshopFixture w;
        // The task is kept without waiting for it, so the first opening is still under way when
        // the second is asked for. The hold must already be taken when the call returns, or a
        // quick second press would slip through.
        auto opening = w.workshops().openWorkshop(w.summary(w.spec));
        // Holds are keyed by the id in QUuid's default form, with braces, unlike the key of the
        // stored record.
        QVERIFY(w.workshops().openings().isHeld(w.spec.id.toString()));
        blockingWait(w.workshops().openWorkshop(w.summary(w.spec)), 60s);
        blockingWait(std::move(opening), 60s);
        QCOMPARE(git(w.clone, {u"branch"_s, u"--list"_s, u"--format=%(refname:short)"_s, u"tavorn/*"_s}),
                 u"tavorn/s-7-exportar-a-csv"_s);
        // Porcelain output has one line starting with "worktree " for each worktree: the clone's
        // own and the workshop's make 2.
        QCOMPARE(git(w.clone, {u"worktree"_s, u"list"_s, u"--porcelain"_s}).count(u"worktree "_s), 2);

        const Workshop opened = *w.workshops().workshop(w.spec.id);
        GitRepositories::write(opened.folder + u"/exportar.ts"_s, "uno\n");
        auto saving = w.workshops().saveWorkshop(w.spec.id);
        // This save starts while the one above still holds the workshop, so it returns an empty
        // string; the commit and its sentence belong to the first.
        QCOMPARE(w.save(w.spec), QString());
        QCOMPARE(blockingWait(std::move(saving), 60s), u"Guardado en la rama tavorn/s-7-exportar-a-csv."_s);
        QCOMPARE(git(opened.folder, {u"rev-list"_s, u"--count"_s, opened.base + u"..HEAD"_s}), u"1"_s);
        // Both holds must be given back at the end, otherwise later presses for the same page
        // would be ignored too.
        QVERIFY(!w.workshops().saves().isAnyHeld() && !w.workshops().openings().isAnyHeld());
    }

    void withoutAWorkshop()
    {
        // No workshop is opened here. Each request must answer with its empty value, and the two
        // that start turns must neither start one nor create a workshop.
        WorkshopFixture w;
        QCOMPARE(w.changes(w.spec), QList<WorkshopChange>());
        QCOMPARE(w.diff(w.spec, u"README.md"_s), QString());
        QCOMPARE(w.save(w.spec), QString());
        QCOMPARE(blockingWait(w.workshops().unsavedWork(w.spec.id), 60s), WorkshopUnsaved());
        w.workshops().tryWorkshop(w.spec.id);
        w.workshops().publishWorkshop(w.spec.id);
        QCOMPARE(w.workshops().workshopRunning(), std::nullopt);
        QVERIFY(w.workshops().workshops().isEmpty());
    }

    // "Probar" and "Subir y abrir PR" show as the person's short request;
    // the whole prompt, tool names and all, goes to Claude Code only.
    void cannedRequestsShowTheirButton()
    {
        WorkshopFixture w;
        w.open(w.spec);
        // A turn asked for while another runs is dropped, so each request waits until the previous
        // turn has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!w.workshops().workshopRunning(), 30000);
        w.workshops().tryWorkshop(w.spec.id);
        QList<Workshop::Message> messages = w.workshops().workshop(w.spec.id)->messages;
        // The call adds the person's request and then Tavorn's reply, so the request is the last
        // message but one.
        QCOMPARE(messages.at(messages.size() - 2).text, u"Probar"_s);
        QVERIFY(!messages.at(messages.size() - 2).fromTavorn);
        QTRY_VERIFY_WITH_TIMEOUT(!w.workshops().workshopRunning(), 30000);
        w.workshops().publishWorkshop(w.spec.id);
        messages = w.workshops().workshop(w.spec.id)->messages;
        QCOMPARE(messages.at(messages.size() - 2).text, u"Subir y abrir PR"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!w.workshops().workshopRunning(), 30000);
    }

    void promise_data()
    {
        // These strings must match the comparisons in promise() exactly. An action that matches
        // none would do nothing, and a row expecting the work to be kept would then pass without
        // testing it.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("discarded");
        QTest::newRow("Pasarlo a idea, then Cancelar") << u"idea unconfirmed"_s << false;
        QTest::newRow("an unreadable record, reopened") << u"unreadable"_s << false;
        QTest::newRow("no code folder") << u"no folder"_s << false;
        QTest::newRow("code folder now another repository") << u"other repository"_s << true;
        QTest::newRow("Descartar la rama") << u"discard"_s << true;
        QTest::newRow("Pasarlo a idea, confirmed") << u"idea confirmed"_s << true;
    }

    // A worktree with an uncommitted edit and a commit no remote has: only
    // the confirmed discard removes it, in the worktree's own repository,
    // never a same-named branch of the repository the code folder now is.
    void promise()
    {
        QFETCH(QString, action);
        QFETCH(bool, discarded);
        WorkshopFixture w;
        const Workshop opened = w.open(w.spec);
        GitRepositories::commit(opened.folder, u"exportar.ts"_s, u"Exporta"_s);
        GitRepositories::write(opened.folder + u"/README.md"_s, "editado\n");
        const QString tip = git(opened.folder, {u"rev-parse"_s, u"HEAD"_s});
        // The first flag is for uncommitted edits, the second for commits that no remote has. The
        // extra parentheses keep the macro from splitting its arguments at the comma inside the
        // braces.
        QCOMPARE(blockingWait(w.workshops().unsavedWork(w.spec.id), 60s), (WorkshopUnsaved{true, true}));

        const QString otherClone = w.repos.home() + u"/code/otra"_s;
        const QUuid id = w.spec.id;
        WorkshopState &workshops = w.workshops();
        if (action == u"idea unconfirmed"_s) {
            // Without confirmation and with work to lose, the call returns false and the page
            // stays in build.
            QVERIFY(!blockingWait(workshops.changeToIdea(id, false), 60s));
            QCOMPARE(w.f.page(id).status, PageStatus::build);
        } else if (action == u"unreadable"_s) {
            const QString key = u"workshop."_s + id.toString(QUuid::WithoutBraces).toUpper();
            // Valid JSON, but with a number where the id should be. The restarted program cannot
            // use the record, so it must open a new branch beside the old worktree and not clear
            // that away.
            w.f.defaults.setValue(key, u"{\"specID\": 3}"_s);
            StateFixture restarted;
            restarted.openStore({w.product});
            restarted.state.setSelectedProductID(w.product.id);
            restarted.state.store()->put(w.f.page(id));
            restarted.state.pm().setRepoFolder(w.clone, w.product.id);
            restarted.defaults.setValue(key, u"{\"specID\": 3}"_s);
            blockingWait(restarted.state.workshop().openWorkshop(w.f.page(id).summary()), 60s);
            QCOMPARE(restarted.state.workshop().workshop(id)->branch, u"tavorn/s-7-exportar-a-csv-2"_s);
        } else if (action == u"no folder"_s) {
            w.f.state.pm().setRepoFolder(QString(), w.product.id);
            blockingWait(workshops.discardWorkshop(id), 60s);
            QVERIFY(workshops.workshop(id));
        } else if (action == u"other repository"_s) {
            w.repos.makeRemote(u"acme/otra"_s);
            w.repos.clone(u"acme/otra"_s, otherClone);
            // A branch of the same name in the other repository acts as a decoy: a discard that
            // ran in the current code folder would delete it and leave the real one behind.
            git(otherClone, {u"branch"_s, opened.branch});
            w.f.state.pm().setRepoFolder(otherClone, w.product.id);
            blockingWait(workshops.discardWorkshop(id), 60s);
            QVERIFY(branchExists(otherClone, opened.branch));
        } else if (action == u"discard"_s) {
            blockingWait(workshops.discardWorkshop(id), 60s);
        } else if (action == u"idea confirmed"_s) {
            QVERIFY(blockingWait(workshops.changeToIdea(id, true), 60s));
            QCOMPARE(w.f.page(id).status, PageStatus::research);
        }

        // The folder and its branch go together: both are gone after a discard, and both remain
        // otherwise.
        QCOMPARE(QFileInfo::exists(opened.folder), !discarded);
        QCOMPARE(branchExists(w.clone, opened.branch), !discarded);
        if (discarded) {
            QCOMPARE(workshops.workshop(id), std::nullopt);
            QVERIFY(w.f.defaults.keys().filter(u"workshop."_s).isEmpty());
            QCOMPARE(w.f.state.screen(), AppScreen::board());
            return;
        }
        // The branch must still point at the commit made above, and the uncommitted edit must
        // still be on disk: existing is not enough, the content has to be unchanged.
        QCOMPARE(git(w.clone, {u"rev-parse"_s, opened.branch}), tip);
        QFile edited(opened.folder + u"/README.md"_s);
        QVERIFY(edited.open(QIODevice::ReadOnly));
        QCOMPARE(edited.readAll(), "editado\n");
    }

    // Only what a discard would lose asks first: a clean worktree, or one
    // whose commits are pushed, goes to research at once.
    void unsavedWork()
    {
        WorkshopFixture w;
        const Workshop opened = w.open(w.spec);
        QCOMPARE(blockingWait(w.workshops().unsavedWork(w.spec.id), 60s), WorkshopUnsaved());
        GitRepositories::write(opened.folder + u"/nuevo.txt"_s, "x\n");
        // A new file that git does not track yet counts as uncommitted work, since removing the
        // worktree would lose it.
        QCOMPARE(blockingWait(w.workshops().unsavedWork(w.spec.id), 60s), (WorkshopUnsaved{true, false}));
        git(opened.folder, {u"add"_s, u"-A"_s});
        git(opened.folder, {u"commit"_s, u"-q"_s, u"-m"_s, u"x"_s});
        QCOMPARE(blockingWait(w.workshops().unsavedWork(w.spec.id), 60s), (WorkshopUnsaved{false, true}));
        // Pushing puts the commit on a remote, so discarding the local branch no longer loses it
        // and the second flag clears.
        git(opened.folder, {u"push"_s, u"-q"_s, u"origin"_s, opened.branch});
        QCOMPARE(blockingWait(w.workshops().unsavedWork(w.spec.id), 60s), WorkshopUnsaved());

        // Unconfirmed, yet it returns true because nothing would be lost; the same call is refused
        // in promise(), where there is unsaved work.
        QVERIFY(blockingWait(w.workshops().changeToIdea(w.spec.id, false), 60s));
        QCOMPARE(w.f.page(w.spec.id).status, PageStatus::research);
        QCOMPARE(w.workshops().workshop(w.spec.id), std::nullopt);
        QVERIFY(!QFileInfo::exists(opened.folder));
        QCOMPARE(w.f.state.screen(), AppScreen::board());
    }

    void filingAChange_data()
    {
        QTest::addColumn<QList<double>>("rootPositions");
        QTest::addColumn<QString>("request");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("title");
        // The phrase has 16 characters, so 8 copies give 128, cut to 120. The expected title is
        // the first 90: five copies and then "Cambia el ", with its final space kept.
        const QString long120 = QString(u"Cambia el color "_s).repeated(8).left(120);
        // The new page goes one past the highest root position, not one past the number of pages:
        // 7.5 + 1 = 8.5. With no root pages it gets 1.
        QTest::newRow("after 1, 2, 7.5") << QList<double>{1, 2, 7.5} << u"Botón verde"_s << 8.5 << u"Botón verde"_s;
        QTest::newRow("first root page") << QList<double>{} << u"Botón verde"_s << 1.0 << u"Botón verde"_s;
        QTest::newRow("blank lines first")
            << QList<double>{3} << u"\n\n   Botón verde\nen la cabecera\n "_s << 4.0 << u"Botón verde"_s;
        QTest::newRow("120 characters") << QList<double>{} << long120 << 1.0 << long120.left(90);
    }

    // A requested change is a new spec in concept, at the end of the root
    // pages, titled by its first line; "Añadir al backlog" schedules one more
    // sync.
    void filingAChange()
    {
        QFETCH(QList<double>, rootPositions);
        QFETCH(QString, request);
        QFETCH(double, position);
        QFETCH(QString, title);
        StateFixture f;
        const Product product = f.openWithProduct();
        for (double at : rootPositions) {
            const LocalPage root = f.addPage(product.id, PageKind::doc, u"Raíz"_s, std::nullopt, at);
            // The child sits at 50, far above the roots. If children were counted, the first row
            // would give 51 instead of 8.5.
            f.addPage(product.id, PageKind::doc, u"Hija"_s, root.id, 50);
        }
        // Created only after the pages are added, so that it counts just the sync scheduled by the
        // request.
        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);
        blockingWait(f.state.workshop().requestChange(request, false), 30s);
        QCOMPARE(scheduled.size(), 1);
        // A copy of the pages: the iterator found below points into it, so it stays valid when the
        // store is used again.
        const QList<LocalPage> pages = f.state.store()->pages().values();
        // The projection cuts each page's content to the marker's length plus 2, for the two
        // newlines, and looks for an exact match. The content is not compared whole until later,
        // so a wrong body gives a clearer failure.
        const auto filed = std::ranges::find(pages, WorkshopState::changeMarker + u"\n\n"_s, [](const LocalPage &page) {
            return page.content.left(WorkshopState::changeMarker.size() + 2);
        });
        QVERIFY(filed != pages.end());
        QCOMPARE(filed->kind, PageKind::spec);
        QCOMPARE(filed->status, PageStatus::concept_);
        QCOMPARE(filed->parentID, std::nullopt);
        QCOMPARE(filed->position, position);
        QCOMPARE(filed->title, title);
        // Only the outer white space of the request goes. In the row with blank lines first, the
        // title is "Botón verde" but the content keeps its second line, "en la cabecera".
        QCOMPARE(filed->content, WorkshopState::changeMarker + u"\n\n"_s + request.trimmed() + u'\n');
        QVERIFY(filed->dirty);
        QVERIFY(f.state.workshop().isChange(filed->summary()));

        // A request of white space alone must file nothing, so the number of pages stays as it
        // was.
        blockingWait(f.state.workshop().requestChange(u" \n\t"_s, false), 30s);
        QCOMPARE(f.state.store()->pages().size(), pages.size());
    }

    void isChange_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("change");
        // The marker is spelled out here and not taken from changeMarker, so a change to the
        // constant fails these rows; pages filed earlier carry the text as it stands. It counts
        // only at the very start of the content.
        QTest::newRow("filed") << u"> Cambio pedido a Tavorn.\n\nBotón verde\n"_s << true;
        QTest::newRow("marker alone") << u"> Cambio pedido a Tavorn."_s << true;
        QTest::newRow("second line") << u"Botón\n> Cambio pedido a Tavorn.\n"_s << false;
        QTest::newRow("leading space") << u" > Cambio pedido a Tavorn.\n"_s << false;
        QTest::newRow("a spec") << u"## Criterios\n"_s << false;
    }

    void isChange()
    {
        QFETCH(QString, content);
        QFETCH(bool, change);
        StateFixture f;
        const Product product = f.openWithProduct();
        LocalPage page = f.addPage(product.id, PageKind::spec, u"Botón"_s);
        page.content = content;
        // The page must be in the store before the question is asked, because the content is found
        // there by the summary's id.
        f.state.store()->put(page);
        QCOMPARE(f.state.workshop().isChange(page.summary()), change);
        LocalPage elsewhere = page;
        // The same summary under an id the store does not have gives false, so an unknown page is
        // never taken for a change.
        elsewhere.id = QUuid::createUuid();
        QVERIFY(!f.state.workshop().isChange(elsewhere.summary()));
    }

    // "Hacerlo ahora": the workshop opens with the person's request as the
    // first message; without a code folder the card stays in concept and
    // the opening's sentence is the alert.
    void doingAChangeNow()
    {
        WorkshopFixture w;
        blockingWait(w.workshops().requestChange(u"  Pon el botón de exportar en verde\n"_s, true), 60s);
        // requestChange does not hand back the new page, so its id is read from the screen that
        // the opening switched to. A screen without a page leaves this empty, and the check below
        // fails.
        const std::optional<Workshop> opened = w.f.state.screen().payloadPageID()
            ? w.workshops().workshop(*w.f.state.screen().payloadPageID())
            : std::nullopt;
        QVERIFY(opened);
        // The new page has no number, so the branch is named after the title alone: "botón" loses
        // its accent, and the name is cut between words, leaving out "verde".
        QCOMPARE(opened->branch, u"tavorn/pon-el-boton-de-exportar-en"_s);
        QCOMPARE(opened->messages.size(), 2);
        QCOMPARE(opened->messages[0].fromTavorn, false);
        QCOMPARE(opened->messages[0].text, u"Pon el botón de exportar en verde"_s);
        QCOMPARE(opened->messages[1].text, needsClaude);
        QCOMPARE(w.f.page(opened->specID).status, PageStatus::build);

        w.f.state.pm().setRepoFolder(QString(), w.product.id);
        // Counted before the request because the page is filed even though the workshop cannot
        // open: exactly one more is expected.
        const qsizetype before = w.f.state.store()->pages().size();
        blockingWait(w.workshops().requestChange(u"Otro texto"_s, true), 60s);
        QCOMPARE(w.f.state.sheets().errorMessage(), std::optional<QString>(needsFolder));
        QCOMPARE(w.f.state.store()->pages().size(), before + 1);
        for (const LocalPage &page : w.f.state.store()->pages()) {
            if (page.title == u"Otro texto"_s)
                QCOMPARE(page.status, PageStatus::concept_);
        }
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so its moc output has to
// be included here, after the class.
TAVORN_TEST_MAIN(WorkshopTest)
#include "tst_workshop.moc"
