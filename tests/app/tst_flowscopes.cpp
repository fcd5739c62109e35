// Flows end with what they belong to: the session, the selected product or
// a sheet. Each case holds an answer at the stand-in or the local backend,
// ends the scope while it is held, then lets the answer in and looks at
// what it wrote.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "FigmaServices.h"
#include "GitHubServices.h"
#include "GitRepositories.h"
#include "MetricsServices.h"
#include "ReleaseServices.h"
#include "SessionFixture.h"
#include "StateFixture.h"
#include "agents/AgentAccessModel.h"
#include "ai/AIState.h"
#include "app/LoginState.h"
#include "app/SheetRequests.h"
#include "backend/AppleSignIn.h"
#include "backend/SupabaseClient.h"
#include "design/DesignState.h"
#include "github/GitHubFeature.h"
#include "model/PageVersion.h"
#include "pages/PageTemplates.h"
#include "pages/PageVersions.h"
#include "platform/Completion.h"
#include "platform/DetachedTask.h"
#include "platform/Uuid.h"
#include "pm/InterviewModel.h"
#include "pm/PMState.h"
#include "research/ResearchState.h"
#include "services/clients/VercelRecords.h"
#include "services/connections/ConnectFlowModel.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/GitHubSignIn.h"
#include "services/metrics/MetricsConnection.h"
#include "services/metrics/MetricsState.h"
#include "start/ProjectStack.h"
#include "start/ProjectState.h"
#include "tasks/TasksState.h"
#include "ui/product/ProductSettingsModel.h"
#include "workshop/WorkshopState.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <csignal>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavorn;
using namespace tavorn::servicestubs;
using namespace tavorn::test;

namespace {

// A result line of Claude Code's stream.
QByteArray resultLine(const QByteArray &text)
{
    // The text lands inside a JSON string, which in turn sits inside a single-quoted shell word.
    // It must therefore hold no quote of either kind and no backslash, or the line would no longer
    // parse.
    return "echo '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"" + text + "\"}'\n";
}

// A file that is not there yet reads as empty, the same as one just created. The waits below rely
// on this: they poll until the text is no longer empty and need no separate check that the file
// exists.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An open insight of the fixture's product, on the backend.
QUuid insertInsight(SessionFixture &f)
{
    // The row goes straight to the backend, past the app's state, so a test has to call
    // loadPMData() before the app knows the insight. The id is the one the backend answers with,
    // and a reply without it would make the dereference invalid.
    const QJsonObject row{{u"product_id"_s, Uuid::lower(f.product.id)},
                          {u"kind"_s, u"idea"_s},
                          {u"title"_s, u"Cobrar en euros"_s},
                          {u"reason"_s, u"Porque sí"_s},
                          {u"action_label"_s, u"Hazlo"_s},
                          {u"action_prompt"_s, u"Haz esto"_s}};
    return *Uuid::parse(blockingWait(f.server.client->insert(u"pm_insights"_s, row)).value(u"id"_s).toString());
}

// A signed-in state whose Claude Code is a script that keeps its standard
// input (the prompt) beside it.
struct ScriptedSession
{
    // Declared before the session and so destroyed after it: the script's folder is still there
    // while the session and what it started are taken down.
    QTemporaryDir programs;
    SessionFixture f;

    ScriptedSession() { f.start(); }

    // Sets the program's status by hand, so no search for an installed one takes place. The body
    // runs after recordInvocation, which stores the prompt, and can put files of its own in $dir,
    // the folder of the script. The automatic review is turned off because a job of its own would
    // run the same script and overwrite the prompt under test.
    void useProgram(const QByteArray &body)
    {
        const QString path = writeScript(programs.filePath(u"claude"_s), recordInvocation + body);
        f.state->ai().setClaudeStatus(ClaudeCode::Status{path, u"2.0.0"_s, true, u"claude.ai"_s, std::nullopt});
        f.state->pm().setPmAutoReview(false);
    }
    QString prompt() const { return readFile(programs.filePath(u"stdin"_s)); }
};

// A flow started with its answer held: whether it is held yet, how to let
// the answer in, and what it wrote afterwards (empty for nothing).
struct HeldFlow
{
    // A QCoro task starts running when the function is called, not when it is awaited. The hold
    // must therefore be in place before the call that fills this field, or the answer could slip
    // through before the test ends the scope.
    QCoro::Task<void> running;
    std::function<bool()> held;
    std::function<void()> release;
    // Describes what was written in words, so a failed check says which trace was found. The
    // closures made by FlowRace point back at it, so a HeldFlow must not outlive its race.
    std::function<QString()> written;
};

// An editor whose first flush waits until released; later flushes (the
// sign-out's own) pass at once.
struct HeldEditor
{
    Completion released;
    bool waiting = false;

    // The counter sits behind a shared pointer because a std::function may be copied, and the
    // copies must agree on which call is the first. The flusher points at this editor, which has
    // to outlive its registration.
    AppState::Flusher flusher()
    {
        return [this, calls = std::make_shared<int>(0)]() -> QCoro::Task<void> {
            // Letting later calls pass is what keeps the tests from locking up: the sign-out
            // flushes the editors before its logout request, and the test releases this editor
            // only after seeing that request. The isDone() check covers a release that came first,
            // since a signal already sent would not wake the wait below.
            if ((*calls)++ > 0 || released.isDone())
                co_return;
            waiting = true;
            co_await qCoro(&released, &Completion::finished);
        };
    }
};

// A git hook that makes the file "hold" in `folder` and waits until the
// file "release" is there: it holds git's answer to the command running it.
void holdGitHook(const QString &repo, const QString &hook, const QString &folder)
{
    // The paths go into a shell script as bytes in the file system's encoding and between single
    // quotes, so the folder's name must not contain one.
    const QByteArray hold = QFile::encodeName(folder + u"/hold"_s);
    const QByteArray release = QFile::encodeName(folder + u"/release"_s);
    // The "hold" file is made before the loop, so once a test sees it, git is waiting for the
    // hook. The loop looks for "release" every 0.05 seconds and ends by itself if that file is
    // already there, which lets a test open the gate in advance.
    writeScript(repo + u"/.git/hooks/"_s + hook,
                "touch '" + hold + "'\nwhile [ ! -e '" + release + "' ]; do sleep 0.05; done\n");
}

// One signed-in session and what each flow of a race needs.
struct FlowRace
{
    static inline const QString figmaKey = u"AbC123defG"_s;

    // Declared first and so destroyed last, as the interview model below is built on its state.
    // The services and repositories are optional members, so a flow starts just the ones it needs.
    SessionFixture f;
    std::optional<FigmaServices> figma;
    std::optional<GitHubServices> gitHub;
    std::optional<GitRepositories> repos;
    std::unique_ptr<InterviewModel> interview;
    HeldEditor editor;
    QTemporaryDir hooks;

    FlowRace()
    {
        f.start();
        f.state->setSelectedProductID(f.product.id);
    }

    // A second product of the same person, "Beta", downloaded.
    Product addBeta()
    {
        // The product is added on the backend and reaches the store through the sync. The
        // selection stays on the fixture's first product, which the switch tests count on.
        const Product beta = f.server.addProduct(u"Beta"_s);
        f.sync();
        return beta;
    }

    // Looks the product up in the store again at each call, so it shows what a flow has written by
    // then. A product that is gone comes back with a null id, which the deletion flow reads as its
    // trace.
    Product product() const
    {
        for (const Product &product : f.store().products()) {
            if (product.id == f.product.id)
                return product;
        }
        return {};
    }

    // Gives the account one repository with one published release, enough for a release pass to
    // have a page to write. The link to the product is set in the local store alone and not sent
    // to the backend. setProducts() replaces the whole list, so the change is made on a copy that
    // still has the other products.
    void linkRepository()
    {
        gitHub.emplace();
        const QJsonObject release{{u"id"_s, 101},
                                  {u"tag_name"_s, u"v1.0.0"_s},
                                  {u"draft"_s, false},
                                  {u"prerelease"_s, false},
                                  {u"published_at"_s, u"2024-05-01T12:00:00Z"_s},
                                  {u"html_url"_s, u"https://github.com/octo/app/releases/tag/v1.0.0"_s}};
        gitHub->load(QJsonObject{{u"token"_s, u"gho_good"_s},
                                 {u"repos"_s,
                                  QJsonArray{QJsonObject{{u"id"_s, 7},
                                                         {u"full_name"_s, u"octo/app"_s},
                                                         {u"private"_s, false},
                                                         {u"releases"_s, QJsonArray{release}}}}}});
        f.state->github().setEndpoints(gitHub->endpoints());
        f.state->connections().setGitHubToken(u"gho_good"_s);
        QList<Product> products = f.store().products();
        for (Product &product : products) {
            if (product.id == f.product.id)
                product.githubRepo = u"octo/app"_s;
        }
        f.store().setProducts(products);
    }

    // The caller places the hold before it starts the task. Release names the one request on
    // purpose: by then the test also holds the sign-out's own request, and letting everything go
    // would end the sign-out before the late answer arrives.
    HeldFlow backendHeld(QCoro::Task<void> running, const QString &request, std::function<QString()> written)
    {
        return HeldFlow{std::move(running), [this] { return f.server.backend.heldCount() == 1; },
                        [this, request] { f.server.backend.release(request); }, std::move(written)};
    }

    // Asks for more than zero rather than exactly one, since a hold on "*" can catch several
    // requests sent side by side. Releasing everything is fine here because the sign-out's request
    // is held at the other server.
    HeldFlow gitHubHeld(QCoro::Task<void> running, std::function<QString()> written)
    {
        return HeldFlow{std::move(running), [this] { return gitHub->stubs.heldCount() > 0; },
                        [this] { gitHub->stubs.release(); }, std::move(written)};
    }

    HeldFlow editorHeld(QCoro::Task<void> running, std::function<QString()> written)
    {
        return HeldFlow{std::move(running), [this] { return editor.waiting; }, [this] { editor.released.finish(); },
                        std::move(written)};
    }

    // Prepares what the named flow needs, places the hold, starts the flow and returns the means
    // to watch it. Preparation that talks to the backend has to come before the hold, or it would
    // be caught by it. A name that matches no branch runs the workshop opening at the end, so a
    // new flow needs its own branch above that.
    HeldFlow start(const QString &flow)
    {
        if (flow == u"design load"_s) {
            figma.emplace();
            DesignState &design = f.state->design();
            design.setEndpoints(figma->endpoints());
            f.keychain.save(
                QJsonDocument(QJsonObject{{u"token"_s, FigmaServices::token}, {u"login"_s, u"ana"_s}}).toJson(),
                u"figma"_s);
            f.state->connections().loadFigma();
            figma->figma().setFile(figmaKey, FigmaServices::file(2));
            // Removes designs cached by earlier tests, so the load has to ask the service and
            // meets the hold. It also gives meaning to the later check that the design's cache
            // folder does not exist.
            QDir(DesignState::cacheRoot()).removeRecursively();
            figma->stubs.hold(servicestubs::FigmaStub::serviceName, u"GET /v1/files/"_s + figmaKey);
            return HeldFlow{design.loadDesign(figmaKey, false), [this] { return figma->stubs.heldCount() == 1; },
                            [this] { figma->stubs.release(); },
                            [this] {
                                return f.state->defaults().number(u"figmaSeen."_s + figmaKey) ? u"a seen date"_s
                                                                                              : QString();
                            }};
        }
        if (flow == u"task from an insight"_s) {
            const QUuid insight = insertInsight(f);
            // The insight was put on the backend directly; without this load taskFromInsight()
            // would have nothing to work from.
            blockingWait(f.state->pm().loadPMData());
            f.server.backend.hold(u"POST /rest/v1/tasks"_s);
            return backendHeld(f.state->tasks().taskFromInsight(insight, std::nullopt), u"POST /rest/v1/tasks"_s,
                               [this] { return f.state->tasks().tasks().isEmpty() ? QString() : u"a task"_s; });
        }
        if (flow == u"template save"_s) {
            const LocalPage page = SignedInBackend::newPage(f.product.id, u"Plan"_s, u"Pasos."_s);
            f.store().put(page);
            // The store may hold templates from the start, so a new one is recognised by a change
            // in the count and not by the list being non-empty.
            const qsizetype before = f.store().templates().size();
            f.server.backend.hold(u"POST /rest/v1/page_templates"_s);
            return backendHeld(
                f.state->pageTemplates().saveTemplate(page.id, u"Mi plantilla"_s), u"POST /rest/v1/page_templates"_s,
                [this, before] { return f.store().templates().size() == before ? QString() : u"a template"_s; });
        }
        if (flow == u"version restore"_s) {
            const LocalPage page = SignedInBackend::newPage(f.product.id, u"Plan"_s, u"Ahora."_s);
            f.store().put(page);
            f.state->registerFlusher(page.id, editor.flusher());
            const PageVersion version{QUuid::createUuid(), u"Plan"_s, u"Antes."_s, u"2026-12-01T10:00:00Z"_s};
            // Restoring waits for the page's editor to flush first, and that is where it is held.
            // The page reads "Ahora." until then, so finding "Antes." means the restore went on
            // after the release.
            return editorHeld(f.state->pageVersions().restore(version, page.id), [this, id = page.id] {
                return f.page(id).content == u"Antes."_s ? u"the old version"_s : QString();
            });
        }
        if (flow == u"product choice"_s) {
            const Product beta = addBeta();
            // No page has this id. It stands for some open editor, because choosing a product
            // flushes the registered editors before the selection moves.
            const QUuid editing = QUuid::createUuid();
            f.state->registerFlusher(editing, editor.flusher());
            return editorHeld(f.state->selectProduct(beta.id), [this, id = beta.id] {
                return f.state->selectedProductID() == id ? u"the product chosen"_s : QString();
            });
        }
        if (flow == u"GitHub overview"_s) {
            linkRepository();
            gitHub->stubs.hold(servicestubs::GitHubStub::serviceName, u"*"_s);
            // Turns the call into the Task<void> that HeldFlow stores. The lambda is a coroutine
            // and is gone once this statement ends, so it takes its values as parameters, which
            // live in the coroutine's frame. Captures would belong to the destroyed lambda and be
            // read after its end.
            QCoro::Task<void> writing = [](GitHubFeature &github, QUuid product) -> QCoro::Task<void> {
                co_await github.writeOverview(product);
            }(f.state->github(), f.product.id);
            return gitHubHeld(std::move(writing), [this] {
                for (const LocalPage &page : f.store().pages()) {
                    if (page.title == u"Visión general"_s)
                        return u"the overview"_s;
                }
                return QString();
            });
        }
        if (flow == u"release pass"_s) {
            linkRepository();
            gitHub->stubs.hold(servicestubs::GitHubStub::serviceName, u"GET /repos/octo/app/releases"_s);
            return gitHubHeld(f.state->github().checkGitHub(true), [this] {
                for (const LocalPage &page : f.store().pages()) {
                    if (page.kind == PageKind::changelog)
                        return u"a version page"_s;
                }
                return QString();
            });
        }
        if (flow == u"product link"_s) {
            f.server.backend.hold(u"PATCH /rest/v1/products"_s);
            const VercelProject project{u"prj_1"_s, u"alfa-web"_s, std::nullopt, std::nullopt};
            return backendHeld(f.state->connections().setVercelProject(project, f.product.id),
                               u"PATCH /rest/v1/products"_s,
                               [this] { return product().vercelProjectID ? u"the Vercel link"_s : QString(); });
        }
        if (flow == u"interview rename"_s) {
            interview = std::make_unique<InterviewModel>(*f.state);
            f.server.backend.hold(u"PATCH /rest/v1/products"_s);
            // A rename can leave two traces, the product's name and a message in the interview,
            // and both are looked at. The first message is there from the start, so only a second
            // one counts.
            return backendHeld(interview->rename(u"Brújula"_s), u"PATCH /rest/v1/products"_s, [this] {
                if (product().name == u"Brújula"_s)
                    return u"the new name"_s;
                return interview->messages().size() > 1 ? interview->messages().last().text : QString();
            });
        }
        if (flow == u"interview answer"_s) {
            // Claude Code answers only once the file "release" is there.
            const QByteArray hold = QFile::encodeName(hooks.filePath(u"hold"_s));
            const QByteArray release = QFile::encodeName(hooks.filePath(u"release"_s));
            const QString program = writeScript(hooks.filePath(u"claude"_s),
                                                "touch '" + hold + "'\nwhile [ ! -e '" + release
                                                    + "' ]; do sleep 0.05; done\n" + resultLine("Cuéntame más."));
            f.state->ai().setClaudeStatus(ClaudeCode::Status{program, u"2.0.0"_s, true, u"claude.ai"_s, std::nullopt});
            f.state->pm().setPmAutoReview(false);
            interview = std::make_unique<InterviewModel>(*f.state);
            interview->setDraft(u"Una app para apuntar gastos."_s);
            // The opening message and the person's own answer are already in the list, so a reply
            // from the program is the third message. The count must be above 2 for it to be taken
            // as written.
            return HeldFlow{
                interview->send(), [this] { return QFileInfo::exists(hooks.filePath(u"hold"_s)); },
                [this] { QFile(hooks.filePath(u"release"_s)).open(QIODevice::WriteOnly); },
                [this] { return interview->messages().size() > 2 ? interview->messages().last().text : QString(); }};
        }
        if (flow == u"sync pass"_s) {
            // The page exists on the backend alone, as if another device had made it. The store
            // can gain it only through the held answer of the pull.
            const LocalPage page = SignedInBackend::newPage(f.product.id, u"Escrita en otro equipo"_s);
            f.server.writePage(page);
            f.server.backend.hold(u"GET /rest/v1/pages"_s);
            return backendHeld(f.state->sync(), u"GET /rest/v1/pages"_s, [this, id = page.id] {
                return f.store().pages().contains(id) ? u"the other device's page"_s : QString();
            });
        }
        if (flow == u"product change"_s || flow == u"product logo"_s || flow == u"product deletion"_s) {
            const QString request
                = flow == u"product deletion"_s ? u"DELETE /rest/v1/products"_s : u"PATCH /rest/v1/products"_s;
            f.server.backend.hold(request);
            // This lambda is not a coroutine: it picks a call and hands its task on. Capturing by
            // reference is therefore fine, as nothing in it runs after it has returned.
            QCoro::Task<void> changing = [&]() -> QCoro::Task<void> {
                if (flow == u"product change"_s)
                    return f.state->updateProduct(f.product.id, u"Alfa nueva"_s, f.product.icon);
                if (flow == u"product logo"_s) {
                    QImage logo(64, 64, QImage::Format_ARGB32);
                    logo.fill(Qt::darkCyan);
                    return f.state->setProductLogo(f.product.id, logo);
                }
                return f.state->deleteProduct(f.product.id);
            }();
            return backendHeld(std::move(changing), request, [this] {
                // The deletion is looked for first. A missing product comes back empty, and its
                // name would differ as well, so the other order would report a new name for a
                // deletion.
                const Product now = product();
                if (now.id.isNull())
                    return u"the deletion"_s;
                if (now.name != f.product.name)
                    return u"the new name"_s;
                return now.logoURL ? u"the logo"_s : QString();
            });
        }
        // The workshop opening, held in git's post-checkout hook of its new worktree.
        const LocalPage spec = specInACodeFolder();
        // The flow waits while git adds the worktree, since git does not finish that command
        // before its post-checkout hook ends. Both the workshop's record and the screen count as
        // traces, as either could be written without the other.
        return HeldFlow{f.state->workshop().openWorkshop(spec.summary()),
                        [this] { return QFileInfo::exists(hooks.filePath(u"hold"_s)); },
                        [this] { QFile(hooks.filePath(u"release"_s)).open(QIODevice::WriteOnly); },
                        [this, id = spec.id] {
                            if (f.state->workshop().workshop(id))
                                return u"the workshop"_s;
                            return f.state->screen() == AppScreen::workshop(id) ? u"the workshop screen"_s : QString();
                        }};
    }

    // A spec in design whose product has a code folder, a clone whose new
    // worktrees wait in git's post-checkout hook (see holdGitHook).
    LocalPage specInACodeFolder()
    {
        repos.emplace();
        repos->makeRemote(u"acme/app"_s);
        const QString clone = repos->home() + u"/code/app"_s;
        // Git will not clone into a folder that has content, and another test may have used the
        // same path.
        QDir(clone).removeRecursively();
        repos->clone(u"acme/app"_s, clone);
        // The hook goes in after the clone, which is what creates the .git folder it lives in. The
        // clone's own checkout is therefore not held, and the first to meet the hook is the
        // worktree of a workshop.
        holdGitHook(clone, u"post-checkout"_s, hooks.path());
        f.state->pm().setRepoFolder(clone, f.product.id);
        f.state->ai().setClaudeStatus(ClaudeCode::Status{u"/usr/bin/claude"_s, std::nullopt, false, {}, {}});
        LocalPage spec
            = SignedInBackend::newPage(f.product.id, u"Exportar"_s, u"Exporta."_s, std::nullopt, 1, PageKind::spec);
        spec.status = PageStatus::design;
        f.store().put(spec);
        return spec;
    }
};

} // namespace

class FlowScopesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase() { useOwnRuntimeFolder(m_runtime); }

    // A connection check that answers after the sign-out writes no item and
    // no account: the next person on this computer finds none.
    void aSignOutDuringAConnectionCheckKeepsNoAccount_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("account");
        QTest::newRow("Vercel") << VercelStub::serviceName << u"vercel"_s;
        QTest::newRow("Supabase") << SupabaseManagementStub::serviceName << u"supabase-produccion"_s;
        QTest::newRow("GitHub") << GitHubStub::serviceName << u"github"_s;
    }
    void aSignOutDuringAConnectionCheckKeepsNoAccount()
    {
        QFETCH(QString, service);
        QFETCH(QString, account);
        SessionFixture f;
        f.start();
        ReleaseServices services;
        ConnectionsState &connections = f.state->connections();
        connections.setEndpoints(services.endpoints());
        GitHubEndpoints gitHub;
        // One stub plays both the site and the API. It speaks plain HTTP on this machine, which
        // the endpoints have to allow explicitly.
        gitHub.api = gitHub.web = services.stubs.baseUrl(GitHubStub::serviceName);
        gitHub.allowLoopbackHttp = true;
        f.state->github().setEndpoints(gitHub);
        services.stub<VercelStub>().setFixture({{u"token"_s, u"vc_good"_s}, {u"username"_s, u"ana"_s}});
        services.stub<SupabaseManagementStub>().setFixture(
            {{u"token"_s, u"sbp_good"_s}, {u"projects"_s, QJsonArray()}});
        services.stubs.github().setFixture({{u"token"_s, u"gho_good"_s}, {u"login"_s, u"octo"_s}});
        // Holds the service under test and leaves the other two free to answer. The fixtures
        // accept the tokens used below, so a check that is let in succeeds, and without the
        // sign-out it would have an account to save.
        services.stubs.hold(service, u"*"_s);

        QCoro::Task<void> connecting = service == VercelStub::serviceName ? connections.connectVercel(u"vc_good"_s)
            : service == GitHubStub::serviceName ? f.state->github().connectGitHub(u"gho_good"_s)
                                                 : connections.connectSupabase(u"sbp_good"_s);
        QTRY_COMPARE(services.stubs.heldCount(), 1);
        // The sign-out runs to its end while the check still waits, so the answer reaches a state
        // that already has no session. Waiting for the check afterwards makes sure its last steps
        // have run before the keychain and the logins are read.
        blockingWait(f.state->signOut(true));
        services.stubs.release();
        blockingWait(std::move(connecting));

        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QCOMPARE(f.keychain.load(account), std::nullopt);
        QCOMPARE(connections.vercelLogin(), std::nullopt);
        QCOMPARE(connections.supabaseLogin(), std::nullopt);
        QCOMPARE(connections.gitHubLogin(), std::nullopt);
    }

    // Signing out during a build terminates its program and takes its job
    // away: nothing of it is left running or on screen for the next person.
    void aSignOutDuringABuildLeavesNoProgramAndNoJob()
    {
        GitRepositories repos;
        repos.makeRemote(u"acme/app"_s);
        const QString clone = repos.home() + u"/code/salida"_s;
        QDir(clone).removeRecursively();
        repos.clone(u"acme/app"_s, clone);
        ScriptedSession s;
        s.f.state->setSelectedProductID(s.f.product.id);
        // The shell writes its own process id and then becomes the sleep through exec, keeping
        // that id. Without exec the recorded id would be the shell's, and the sleep would be a
        // child that the check at the end does not look at.
        s.useProgram("echo $$ > \"$dir/pid\"\nexec sleep 60\n");
        BuildBrief brief;
        brief.id = QUuid::createUuid();
        brief.title = u"Exportar"_s;
        brief.slug = u"exportar"_s;
        brief.task = u"Exporta."_s;
        WorkshopState &workshop = s.f.state->workshop();
        AIState &ai = s.f.state->ai();

        workshop.startBuild(brief, clone);
        const QString pidFile = s.programs.filePath(u"pid"_s);
        // The shell creates the file before it writes into it, so the wait is for a number and not
        // for the file to exist.
        QTRY_VERIFY_WITH_TIMEOUT(!readFile(pidFile).trimmed().isEmpty(), 30000);
        const pid_t program = pid_t(readFile(pidFile).trimmed().toInt());
        // An id of zero or below would make kill() address groups of processes instead of this
        // program.
        QVERIFY(program > 0);
        QCOMPARE(ai.busyJob(), std::optional<QString>(u"Construir Exportar"_s));

        blockingWait(s.f.state->signOut(true));
        QVERIFY(!workshop.buildTask());
        QCOMPARE(ai.pmJob(), std::nullopt);
        // Signal 0 sends nothing and reports whether the process exists. The call fails once the
        // program has ended and been collected, which may come a moment after the sign-out, hence
        // the wait.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(program, 0) != 0, 10000);
        QTRY_COMPARE(ai.busyJob(), std::nullopt);
    }

    // Another product selected while a flow started for the first one syncs
    // its pages: the job and its prompt are still the first product's, with
    // that product's pages only.
    void aProductSwitchDuringAFlowsSyncKeepsItsProduct_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("project creation") << u"creation"_s;
        QTest::newRow("research") << u"research"_s;
    }
    void aProductSwitchDuringAFlowsSyncKeepsItsProduct()
    {
        QFETCH(QString, flow);
        ScriptedSession s;
        const Product beta = s.f.server.addProduct(u"Beta"_s);
        // The two specs differ in product and title alone, so a title found in the prompt tells
        // whose pages were used.
        for (const auto &[productID, title] :
             {std::pair{s.f.product.id, u"Registro de Alfa"_s}, std::pair{beta.id, u"Pagos de Beta"_s}}) {
            LocalPage spec
                = SignedInBackend::newPage(productID, title, u"Con el móvil."_s, std::nullopt, 1, PageKind::spec);
            spec.status = PageStatus::concept_;
            s.f.server.writePage(spec);
        }
        const LocalPage question
            = SignedInBackend::newPage(s.f.product.id, ResearchState::questionPrefix + u"¿Cómo apuntan?"_s);
        s.f.server.writePage(question);
        const LocalPage talk = SignedInBackend::newPage(s.f.product.id, ResearchState::conversationPrefix + u"Ana"_s,
                                                        QString(), question.id);
        s.f.server.writePage(talk);
        s.f.sync();
        const std::optional<QString> talkCode = s.f.state->localPage(talk.id)->summary().code();
        QVERIFY(talkCode);
        s.f.state->setSelectedProductID(s.f.product.id);
        s.useProgram(resultLine("Hecho."));
        // Placed after the fixture's own sync and before the flow starts, so the first page the
        // flow sends is the one that waits.
        s.f.server.backend.hold(u"POST /rest/v1/rpc/sync_page"_s);

        QCoro::Task<void> running = [&] {
            if (flow == u"creation"_s)
                return s.f.state->project().createProject(ProjectStack::nextjs, u"Alfa web"_s, u"Porque sí."_s);
            // A page written here gives the research job's first sync something to send.
            s.f.store().put(SignedInBackend::newPage(s.f.product.id, u"Nota"_s));
            return s.f.state->research().learnFromQuestion(question.id);
        }();
        QTRY_COMPARE_WITH_TIMEOUT(s.f.server.backend.heldCount(), 1, 30000);
        // The switch falls while the flow is still syncing, before its prompt is written. A flow
        // that read the selection again after the sync would describe Beta; it has to keep the id
        // it began with.
        s.f.state->setSelectedProductID(beta.id);
        s.f.server.backend.release();
        blockingWait(std::move(running), 60s);

        const QString prompt = s.prompt();
        QVERIFY2(prompt.contains(u"«Alfa»"_s), qPrintable(prompt));
        QVERIFY(!prompt.contains(u"Pagos de Beta"_s));
        if (flow == u"creation"_s)
            QVERIFY(prompt.contains(u"Registro de Alfa"_s));
        else
            QVERIFY2(prompt.contains(u"sus conversaciones ("_s + *talkCode + u")"_s), qPrintable(prompt));
        // The job still names the first product after the switch, so its result is filed there and
        // not under the product now shown.
        QVERIFY(s.f.state->ai().pmJob());
        QCOMPARE(s.f.state->ai().pmJob()->productID, std::optional(s.f.product.id));
    }

    // "Parar" ends a creation while it gets ready (its decision page
    // syncing) or while Claude Code makes it: the program is gone, the
    // folder and the decision page this creation made go, the job says it
    // was stopped and the runner is free. A folder of the same name it did
    // not make stays. Signing out while Claude Code makes it takes the
    // program and the folder away too, and the job with the session.
    void aStoppedCreationLeavesNothing_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("signingOut");
        QTest::newRow("getting ready") << false << false;
        QTest::newRow("Claude Code running") << true << false;
        QTest::newRow("Claude Code running, signed out") << true << true;
    }
    void aStoppedCreationLeavesNothing()
    {
        QFETCH(bool, running);
        QFETCH(bool, signingOut);
        const QString projects = ProjectState::tavornProjectsFolder();
        // Folders left by an earlier row would change the number added to the name. From an empty
        // start, "alfa-web" is taken by the folder made here and the creation must move on to
        // "alfa-web-2".
        QDir(projects).removeRecursively();
        const QString taken = projects + u"/alfa-web"_s;
        QVERIFY(QDir().mkpath(taken));
        const QString notes = taken + u"/notas.txt"_s;
        {
            QFile file(notes);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mías");
        }
        ScriptedSession s;
        s.f.state->setSelectedProductID(s.f.product.id);
        if (running)
            s.useProgram("echo $$ > \"$dir/pid\"\necho base > README.md\nexec sleep 60\n");
        else
            s.useProgram(resultLine("Hecho."));
        // Without a running program, the creation is caught at the sync of its decision page. The
        // script above would answer at once if it were started, so a creation that went on after
        // the stop would leave a recorded prompt.
        if (!running)
            s.f.server.backend.hold(u"POST /rest/v1/rpc/sync_page"_s);
        AIState &ai = s.f.state->ai();

        QCoro::Task<void> creating
            = s.f.state->project().createProject(ProjectStack::nextjs, u"Alfa web"_s, u"Porque sí."_s);
        const QString folder = taken + u"-2"_s;
        const QString pidFile = s.programs.filePath(u"pid"_s);
        pid_t program = 0;
        if (running) {
            QTRY_VERIFY_WITH_TIMEOUT(!readFile(pidFile).trimmed().isEmpty(), 30000);
            program = pid_t(readFile(pidFile).trimmed().toInt());
            QVERIFY(program > 0);
            // The program writes README.md into its working folder, so this shows that it runs
            // inside the new folder and that there is content to remove, not just an empty folder.
            QTRY_VERIFY(QFileInfo::exists(folder + u"/README.md"_s));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(s.f.server.backend.heldCount(), 1, 30000);
        }
        QVERIFY(QFileInfo::exists(folder));
        QVERIFY(ai.visibleJobStops());
        // The stop comes first and the held answer after it, so the creation learns that it was
        // stopped when its sync returns. Releasing earlier would let it go on to start the
        // program.
        if (signingOut)
            blockingWait(s.f.state->signOut(true), 60s);
        else
            ai.cancelPMJob();
        if (!running)
            s.f.server.backend.release();
        blockingWait(std::move(creating), 60s);

        // Checked once and without polling: when the creation's task has ended, its program must
        // already be gone. In the other case the missing prompt file shows that the program was
        // not started at all.
        if (running)
            QVERIFY(::kill(program, 0) != 0);
        else
            QVERIFY(!QFileInfo::exists(s.programs.filePath(u"stdin"_s)));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(readFile(notes).trimmed(), u"mías"_s);
        // A sign-out takes the job away with the session, so there is no stopped job left to read.
        // The checks below describe the job that remains on screen after "Parar".
        if (signingOut) {
            QCOMPARE(ai.pmJob(), std::nullopt);
            QCOMPARE(ai.busyJob(), std::nullopt);
            return;
        }
        QVERIFY(ai.pmJob());
        QCOMPARE(ai.pmJob()->error, std::optional(AIState::stoppedText));
        QVERIFY(!ai.pmJob()->running);
        QCOMPARE(ai.pmJob()->productID, std::optional(s.f.product.id));
        QCOMPARE(ai.busyJob(), std::nullopt);
        // The product must not keep a link to a folder that was just removed, or later jobs would
        // be pointed at it.
        QCOMPARE(s.f.state->pm().repoFolder(s.f.product.id), std::nullopt);
        for (const PageSummary &page : s.f.state->pages())
            QVERIFY2(page.kind != PageKind::decision, qPrintable(page.title));
    }

    // Another product selected while the decision check loads its figures:
    // the check still sends the first product's figures.
    void aProductSwitchDuringTheDecisionCheckKeepsItsFigures()
    {
        ScriptedSession s;
        MetricsServices services;
        const QJsonArray weekly{QJsonArray{u"2026-12-14T00:00:00Z"_s, 40}, QJsonArray{u"2026-12-21T00:00:00Z"_s, 48}};
        services.postHog(
            {{u"projects"_s, QJsonObject{{u"77"_s, QJsonObject{{u"weekly"_s, weekly}, {u"events"_s, QJsonArray()}}}}}});
        MetricsState &metrics = s.f.state->metrics();
        metrics.setEndpoints(services.endpoints());
        // One name serves two places: the key goes into the keychain and the project with its host
        // into the settings. Beta gets neither, so a check that followed the selection would have
        // no figures to send.
        const QString name = MetricsConnection::key(Service::posthog, s.f.product.id);
        s.f.keychain.save(MetricsServices::postHogKey.toUtf8(), name);
        s.f.defaults.setValue(
            name,
            QJsonDocument(MetricsConnection{u"Proyecto 77"_s, u"77"_s, services.postHogHost()}.toJson()).toJson());
        const Product beta = s.f.server.addProduct(u"Beta"_s);
        s.f.sync();
        s.f.state->setSelectedProductID(s.f.product.id);
        LocalPage decision
            = SignedInBackend::newPage(s.f.product.id, u"Precio"_s, u"## Cómo sabremos si acertamos\n\nMás altas.\n"_s,
                                       std::nullopt, 1, PageKind::decision);
        s.f.store().put(decision);
        s.useProgram(resultLine("Hecho."));
        services.stubs.hold(PostHogStub::serviceName, u"*"_s);

        QCoro::Task<void> checking = metrics.checkWithData(decision.id);
        QTRY_VERIFY(services.stubs.heldCount() > 0);
        s.f.state->setSelectedProductID(beta.id);
        services.stubs.release();
        blockingWait(std::move(checking), 60s);

        const QString prompt = s.prompt();
        QVERIFY2(prompt.contains(u"«Alfa»"_s), qPrintable(prompt));
        QVERIFY(prompt.contains(u"personas activas por semana (PostHog): "_s));
        // 48 is the second of the two weekly values that the stub serves, so the figures in the
        // prompt come from the answer that was held during the switch.
        QVERIFY(prompt.contains(u": 48"_s));
        QVERIFY(s.f.state->ai().pmJob());
        QCOMPARE(s.f.state->ai().pmJob()->productID, std::optional(s.f.product.id));
    }

    // An answer that comes while the sign-out's own requests are on their
    // way writes nothing into the store, the settings or the selection that
    // the next person would find: no page of a sync pass, no change, logo or
    // deletion of a product among them.
    void anAnswerDuringTheSignOutWritesNothing_data()
    {
        // The names are not just labels: FlowRace::start() chooses its branch by them, so the two
        // must be spelled alike.
        QTest::addColumn<QString>("flow");
        for (const char *flow :
             {"design load", "task from an insight", "template save", "version restore", "product choice",
              "GitHub overview", "release pass", "product link", "interview rename", "interview answer",
              "workshop opening", "sync pass", "product change", "product logo", "product deletion"})
            QTest::newRow(flow) << QString::fromLatin1(flow);
    }
    void anAnswerDuringTheSignOutWritesNothing()
    {
        QFETCH(QString, flow);
        FlowRace race;
        HeldFlow held = race.start(flow);
        QTRY_VERIFY_WITH_TIMEOUT(held.held(), 30000);
        SessionFixture &f = race.f;
        // Holding the logout request stops the sign-out midway, after it has begun and before it
        // is over. That is the stretch in which the late answer has to arrive.
        f.server.backend.hold(u"POST /auth/v1/logout"_s);
        QCoro::Task<void> signingOut = f.state->signOut(true);
        // The request log is asked instead of the held count, because the flow's own request may
        // be held at the same backend and would be counted too.
        QTRY_VERIFY(f.server.backend.requestLog().count(u"POST"_s, u"/auth/v1/logout"_s) == 1);
        held.release();
        blockingWait(std::move(held.running), 60s);
        // Read while the logout is still held, so a write shows here before the rest of the
        // sign-out could remove it. The plain release below then lets the sign-out finish.
        const QString written = held.written();
        QVERIFY2(written.isEmpty(), qPrintable(written));
        f.server.backend.release();
        blockingWait(std::move(signingOut));

        QCOMPARE(f.state->selectedProductID(), std::nullopt);
        if (flow == u"design load"_s) {
            QVERIFY(!QFileInfo::exists(DesignState::cacheRoot() + u'/' + FlowRace::figmaKey));
            QVERIFY(f.state->design().design().isEmpty());
        }
        // Making a task from an insight also marks the insight on the backend. This catches that
        // second request, which written() does not look for.
        QCOMPARE(f.server.backend.requestLog().count(u"PATCH"_s, u"/rest/v1/pm_insights"_s), 0);
    }

    // Another product selected while a workshop opens or is discarded: the
    // opening goes on for its spec and the discard takes its record away,
    // but neither takes the screen of the product now shown.
    void aProductSwitchDuringAWorkshopFlowKeepsTheScreen_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::newRow("opening") << true;
        QTest::newRow("discard") << false;
    }
    void aProductSwitchDuringAWorkshopFlowKeepsTheScreen()
    {
        QFETCH(bool, opening);
        FlowRace race;
        SessionFixture &f = race.f;
        const Product beta = race.addBeta();
        const LocalPage spec = race.specInACodeFolder();
        WorkshopState &workshop = f.state->workshop();
        const QString release = race.hooks.filePath(u"release"_s);
        // The discard needs a workshop to work on. Its gate is opened in advance, so the hook of
        // the new worktree ends at once and the opening runs through.
        if (!opening) {
            QFile(release).open(QIODevice::WriteOnly);
            blockingWait(workshop.openWorkshop(spec.summary()), 60s);
            QVERIFY(workshop.workshop(spec.id));
        }
        // Opening a workshop moves to its screen, so the starting screen is set after that step. A
        // flow that takes the screen later then shows as a change from home.
        f.state->show(AppScreen::home());

        QCoro::Task<void> running = opening ? workshop.openWorkshop(spec.summary()) : workshop.discardWorkshop(spec.id);
        // The discard waits for git's first answer, which comes only once
        // this test lets the events in: after the switch.
        if (opening)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(race.hooks.filePath(u"hold"_s)), 30000);
        f.state->setSelectedProductID(beta.id);
        QFile(release).open(QIODevice::WriteOnly);
        blockingWait(std::move(running), 60s);

        QCOMPARE(f.state->screen(), AppScreen::home());
        // The switch leaves the work itself alone: the opening ends with a record for its spec,
        // and the discard ends without one.
        QCOMPARE(workshop.workshop(spec.id).has_value(), opening);
    }

    // A sheet's answer that comes after its scope ended writes nothing: an
    // access made while signing out is shown to nobody; a product's save
    // sends no logo once the sign-out began; a link made for a product no
    // longer selected does not take the screen; an interview renames the
    // product it was opened for, whichever is selected now.
    void aSheetsLateAnswerWritesNothing_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const char *sheet : {"AI access", "product settings", "service link", "service list", "interview"})
            QTest::newRow(sheet) << QString::fromLatin1(sheet);
    }
    void aSheetsLateAnswerWritesNothing()
    {
        QFETCH(QString, sheet);
        FlowRace race;
        SessionFixture &f = race.f;
        const Product beta = race.addBeta();
        // Up to the sign-out's own request, held.
        const auto signingOut = [&] {
            f.server.backend.hold(u"POST /auth/v1/logout"_s);
            QCoro::Task<void> ending = f.state->signOut(true);
            // A wait that times out shows in the checks that follow.
            (void)QTest::qWaitFor(
                [&] { return f.server.backend.requestLog().count(u"POST"_s, u"/auth/v1/logout"_s) > 0; }, 30000);
            return ending;
        };
        // Gives back a bool for the caller to check. The QVERIFY and QTRY macros leave the
        // function they stand in with a plain return, which a lambda that returns a value cannot
        // use.
        const auto heldOnce = [&] { return QTest::qWaitFor([&] { return f.server.backend.heldCount() == 1; }, 30000); };

        if (sheet == u"AI access"_s) {
            AgentAccessModel model(*f.state, f.defaults, true);
            f.server.backend.hold(u"POST /rest/v1/rpc/create_access_token"_s);
            // create() gives no task to wait for, so the end of the request is seen through
            // working(). The connection is looked at before the rest of the sign-out is released.
            model.create();
            QVERIFY(heldOnce());
            QCoro::Task<void> ending = signingOut();
            f.server.backend.release(u"POST /rest/v1/rpc/create_access_token"_s);
            QTRY_VERIFY(!model.working());
            QCOMPARE(model.freshConnection().has_value(), false);
            f.server.backend.release();
            blockingWait(std::move(ending));
        } else if (sheet == u"product settings"_s) {
            ProductSettingsModel model(*f.state, race.product());
            model.setName(u"Alfa 2"_s);
            QImage logo(64, 64, QImage::Format_ARGB32);
            logo.fill(Qt::red);
            model.setNewLogo(PendingLogo::image(logo));
            f.server.backend.hold(u"PATCH /rest/v1/products"_s);
            // The save sends the name first and the logo after it. Its PATCH is held until the
            // sign-out has begun, so the upload would be the next step once the answer is in. The
            // log is searched for storage paths after both tasks have ended.
            QCoro::Task<void> saving = model.save();
            QVERIFY(heldOnce());
            QCoro::Task<void> ending = signingOut();
            f.server.backend.release(u"PATCH /rest/v1/products"_s);
            blockingWait(std::move(saving));
            f.server.backend.release();
            blockingWait(std::move(ending));
            for (const auto &entry : f.server.backend.requestLog().entries())
                QVERIFY2(!entry.path.startsWith(u"/storage/"_s), qPrintable(entry.path));
        } else if (sheet == u"service link"_s) {
            ConnectFlowModel model(*f.state);
            ConnectFlowParameters parameters;
            parameters.service = Service::vercel;
            parameters.account = u"ana"_s;
            parameters.load = [&]() -> QCoro::Task<QList<ConnectFlowChoice>> {
                ConnectFlowChoice choice;
                choice.id = u"prj_1"_s;
                choice.title = u"alfa-web"_s;
                // The product's id is copied into the choice when the list is made. Picking it
                // later links that product even if the selection has moved on, as the last check
                // of this case shows.
                choice.choose = [&state = *f.state, product = f.product.id]() {
                    return state.connections().setVercelProject(
                        VercelProject{u"prj_1"_s, u"alfa-web"_s, std::nullopt, std::nullopt}, product);
                };
                co_return QList<ConnectFlowChoice>{choice};
            };
            model.setParameters(std::move(parameters));
            QTRY_COMPARE(model.flowState().choices.size(), 1);
            f.state->sheets().setConnecting(Service::vercel);
            f.state->show(AppScreen::home());
            f.server.backend.hold(u"PATCH /rest/v1/products"_s);
            QCoro::Task<void> linking = model.pick(0);
            QVERIFY(heldOnce());
            f.state->setSelectedProductID(beta.id);
            f.server.backend.release();
            blockingWait(std::move(linking));
            // The screen and the open sheet belong to what the person sees now, so the finished
            // link leaves both as they were. The link itself is still stored on the first product.
            QCOMPARE(f.state->screen(), AppScreen::home());
            QCOMPARE(f.state->sheets().connecting(), std::optional(Service::vercel));
            QVERIFY(race.product().vercelProjectID);
        } else if (sheet == u"service list"_s) {
            // The account's projects, answered once the sign-out began.
            Completion answered;
            ConnectFlowModel model(*f.state);
            ConnectFlowParameters parameters;
            parameters.service = Service::vercel;
            parameters.account = u"ana"_s;
            parameters.load = [&]() -> QCoro::Task<QList<ConnectFlowChoice>> {
                co_await qCoro(&answered, &Completion::finished);
                ConnectFlowChoice choice;
                choice.id = u"prj_1"_s;
                choice.title = u"alfa-web"_s;
                co_return QList<ConnectFlowChoice>{choice};
            };
            model.setParameters(std::move(parameters));
            QTRY_VERIFY(model.flowState().loading);
            QCoro::Task<void> ending = signingOut();
            // Finishing wakes the load, and the event loop gets a turn so that its answer can
            // reach the model. Without that turn the list could be empty just because nothing had
            // run yet.
            answered.finish();
            QCoreApplication::processEvents();
            QVERIFY(model.flowState().choices.isEmpty());
            f.server.backend.release();
            blockingWait(std::move(ending));
        } else {
            // The model is built while the first product is selected and renamed after the switch,
            // so it has to hold on to the product it was opened for. Beta keeping its name rules
            // out a rename of the selected one.
            InterviewModel model(*f.state);
            f.state->setSelectedProductID(beta.id);
            blockingWait(model.rename(u"Brújula"_s));
            QCOMPARE(race.product().name, u"Brújula"_s);
            for (const Product &product : f.store().products())
                QVERIFY(product.id != beta.id || product.name == u"Beta"_s);
        }
    }

    // A sign-in whose answer comes after another one signed somebody in
    // (and, in the second case, out again) signs nobody in: the newer
    // result stays.
    void aLateSignInAnswerSignsNobodyIn_data()
    {
        QTest::addColumn<bool>("signsOutBetween");
        QTest::newRow("another sign-in") << false;
        QTest::newRow("another sign-in and its sign-out") << true;
    }
    void aLateSignInAnswerSignsNobodyIn()
    {
        QFETCH(bool, signsOutBetween);
        SessionFixture f(SessionFixture::Options{.signedIn = false});
        f.start();
        const QString other = u"bea@example.com"_s;
        f.server.backend.enableProvider(u"apple"_s, other);
        // The hold names the password grant, so the sign-in through Apple can overtake it on the
        // same server.
        f.server.backend.hold(u"POST /auth/v1/token?grant_type=password"_s);
        QCoro::Task<void> late = f.state->login().signIn(f.server.email, f.server.password);
        QTRY_COMPARE(f.server.backend.heldCount(), 1);

        // The same nonce goes into the identity token and into the call, as the two are compared
        // when the token is checked.
        const QString nonce = AppleSignIn::newNonce();
        blockingWait(f.state->login().signInWithApple(f.server.backend.issueIdToken(u"apple"_s, other, nonce), nonce));
        QVERIFY(f.state->client()->session());
        // The id is taken now because the session may be gone by the end. The guard removes this
        // second person's local store on each way out of the test, including a check that fails
        // and returns early.
        const QUuid otherID = f.state->client()->session()->userID;
        const auto erase = qScopeGuard([otherID] { LocalStore::erase(otherID); });
        if (signsOutBetween)
            blockingWait(f.state->signOut(true));
        f.server.backend.release();
        bool abandoned = false;
        // The late sign-in ends with its own kind of exception, so that a caller can tell it from
        // wrong credentials. Another exception would leave the test and fail it. The flag is
        // checked last, after the state that matters most has been compared.
        try {
            blockingWait(std::move(late));
        } catch (const SignInAbandoned &) {
            abandoned = true;
        }

        if (signsOutBetween) {
            QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
            QVERIFY(!f.state->client()->session());
            QCOMPARE(f.keychain.load(u"session"_s), std::nullopt);
            QVERIFY(!f.state->store());
        } else {
            QCOMPARE(f.state->client()->session()->email, other);
            QCOMPARE(f.state->email(), other);
            QVERIFY(f.state->store());
            QCOMPARE(f.state->store()->userID(), otherID);
        }
        QVERIFY(abandoned);
    }

    // A reading of the Claude plan's usage runs the program once however
    // often it is asked for, and the sign-out ends its program and keeps
    // nothing of it.
    void aUsageReadingRunsOnceAndEndsWithTheSession()
    {
        ScriptedSession s;
        // Each start appends a line to "runs", so the file counts the starts. The program then
        // waits for "go" before it prints a usage, which keeps the first reading open while the
        // second is asked for.
        s.useProgram("echo run >> \"$dir/runs\"\necho $$ > \"$dir/pid\"\n"
                     "while [ ! -e \"$dir/go\" ]; do sleep 0.05; done\n"
                     "echo '{\"type\":\"rate_limit_event\",\"rate_limit_info\":{\"unifiedWindows\":"
                     "{\"five_hour\":{\"utilization\":0.42,\"resetsAt\":1893456000}}}}'\n");
        AIState &ai = s.f.state->ai();
        QCOMPARE(ai.claudeUsage(), std::nullopt);
        const QString runs = s.programs.filePath(u"runs"_s);

        QCoro::Task<std::optional<QString>> first = ai.refreshClaudeUsage();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runs), 10000);
        QCoro::Task<std::optional<QString>> second = ai.refreshClaudeUsage();
        QTRY_VERIFY(!readFile(s.programs.filePath(u"pid"_s)).trimmed().isEmpty());
        const pid_t program = pid_t(readFile(s.programs.filePath(u"pid"_s)).trimmed().toInt());
        blockingWait(s.f.state->signOut(true));
        // Its program ends with the session, answered or not.
        QTRY_VERIFY(::kill(program, 0) != 0);
        // The gate is opened although the program should be gone: one that had survived would now
        // print its usage and be noticed below. Both tasks have to end as well, since callers may
        // still be waiting on them.
        QVERIFY(QFile(s.programs.filePath(u"go"_s)).open(QIODevice::WriteOnly));
        blockingWait(std::move(first), 30s);
        blockingWait(std::move(second), 30s);

        QCOMPARE(ai.claudeUsage(), std::nullopt);
        QCOMPARE(readFile(runs), u"run\n"_s);
    }

    // The GitHub sign-in ends with its sheet: no token request after the
    // close, and the approval GitHub would give next connects nothing.
    void aClosedGitHubSignInAsksNoMore()
    {
        StateFixture f;
        GitHubServices services;
        f.state.github().setEndpoints(services.endpoints());
        // Replaces the opening of the verification page with nothing, so the test starts no
        // browser.
        f.state.setURLOpener([](const QUrl &) {});
        const QJsonObject pending{{u"status"_s, 200},
                                  {u"body"_s, QJsonObject{{u"error"_s, u"authorization_pending"_s}}}};
        // Second in the list of answers: the first token request is told to wait and the next
        // would be approved. A request sent after the close would therefore connect an account,
        // which makes it visible in the checks at the end.
        const QJsonObject approved{{u"status"_s, 200}, {u"body"_s, QJsonObject{{u"access_token"_s, u"gho_good"_s}}}};
        services.load(QJsonObject{{u"token"_s, u"gho_good"_s},
                                  {u"login"_s, u"octo"_s},
                                  {u"device"_s,
                                   QJsonObject{{u"device_code"_s, u"dev-1"_s},
                                               {u"user_code"_s, u"WXYZ-0000"_s},
                                               {u"verification_uri"_s, u"https://github.com/login/device"_s},
                                               {u"expires_in"_s, 900},
                                               {u"interval"_s, 5}}},
                                  {u"tokenAnswers"_s, QJsonArray{pending, approved}}});
        // Held by a plain pointer because the test deletes it in the middle of its own flow, as
        // closing the sheet does.
        auto *signIn = new GitHubSignIn(f.state, u"client-1"_s);
        bool ended = false;
        startDetached(
            nullptr,
            [&]() -> QCoro::Task<void> {
                co_await signIn->deviceFlow();
                ended = true;
            },
            logFailure(u"device flow"_s));
        const auto tokenRequests = [&] { return services.requests(u"POST"_s, u"/login/oauth/access_token"_s).size(); };
        QTRY_VERIFY(signIn->deviceCode());
        // The clock moves only when told to, so the timer must exist before it is advanced;
        // otherwise the step would pass unnoticed. Five seconds is the interval that the device
        // answer asks for.
        QTRY_VERIFY(f.clock.activeTimerCount() > 0);
        f.clock.advance(5s);
        QTRY_COMPARE(tokenRequests(), 1);
        // Waiting for the next request.
        QTRY_VERIFY(f.clock.activeTimerCount() > 0);

        delete signIn;
        // Passes the time at which the second request would be due. The flow has to end by itself
        // even though its object is gone, and the count staying at 1 shows that it sent nothing on
        // the way out.
        f.clock.advance(5s);
        QTRY_VERIFY(ended);
        QCOMPARE(tokenRequests(), 1);
        QCOMPARE(f.state.connections().gitHubLogin(), std::nullopt);
        QCOMPARE(f.keychain.load(u"github"_s), std::nullopt);
    }

    // An insight closed while a load is in flight stays closed when that
    // load answers with it still open.
    void aClosedInsightStaysClosedThroughAnOverlappingLoad()
    {
        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        const QUuid insight = insertInsight(f);
        PMState &pm = f.state->pm();
        blockingWait(pm.loadPMData());
        QCOMPARE(pm.pmInsights().size(), 1);

        // The close reaches the backend only after the load has read it.
        f.server.backend.hold(u"PATCH /rest/v1/pm_insights"_s);
        // The insight leaves the list at once, before the backend has answered. The held PATCH
        // keeps the row open on the backend, so the load that follows reads it as open and must
        // not bring it back.
        QCoro::Task<void> closing = pm.setInsightStatus(insight, u"dismissed"_s);
        QVERIFY(pm.pmInsights().isEmpty());
        QTRY_COMPARE(f.server.backend.heldCount(), 1);
        blockingWait(pm.loadPMData());
        QVERIFY(pm.pmInsights().isEmpty());
        f.server.backend.release();
        blockingWait(std::move(closing));
        // By now the backend has the new status, so this load shows that the insight stays away by
        // its stored state and not just while the close is on its way.
        blockingWait(pm.loadPMData());
        QVERIFY(pm.pmInsights().isEmpty());
    }
};

TAVORN_TEST_MAIN(FlowScopesTest)
#include "tst_flowscopes.moc"
