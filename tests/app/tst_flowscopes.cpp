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
#include "ai/AIState.h"
#include "backend/AppleSignIn.h"
#include "backend/SupabaseClient.h"
#include "design/DesignState.h"
#include "github/GitHubFeature.h"
#include "platform/DetachedTask.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "research/ResearchState.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/GitHubSignIn.h"
#include "services/metrics/MetricsConnection.h"
#include "services/metrics/MetricsState.h"
#include "start/ProjectStack.h"
#include "start/ProjectState.h"
#include "tasks/TasksState.h"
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
    return "echo '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"" + text + "\"}'\n";
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An open insight of the fixture's product, on the backend.
QUuid insertInsight(SessionFixture &f)
{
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
    QTemporaryDir programs;
    SessionFixture f;

    ScriptedSession() { f.start(); }

    void useProgram(const QByteArray &body)
    {
        const QString path = writeScript(programs.filePath(u"claude"_s), recordInvocation + body);
        f.state->ai().setClaudeStatus(ClaudeCode::Status{path, u"2.0.0"_s, true, u"claude.ai"_s, std::nullopt});
        f.state->pm().setPmAutoReview(false);
    }
    QString prompt() const { return readFile(programs.filePath(u"stdin"_s)); }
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
        gitHub.api = gitHub.web = services.stubs.baseUrl(GitHubStub::serviceName);
        gitHub.allowLoopbackHttp = true;
        f.state->github().setEndpoints(gitHub);
        services.stub<VercelStub>().setFixture({{u"token"_s, u"vc_good"_s}, {u"username"_s, u"ana"_s}});
        services.stub<SupabaseManagementStub>().setFixture(
            {{u"token"_s, u"sbp_good"_s}, {u"projects"_s, QJsonArray()}});
        services.stubs.github().setFixture({{u"token"_s, u"gho_good"_s}, {u"login"_s, u"octo"_s}});
        services.stubs.hold(service, u"*"_s);

        QCoro::Task<void> connecting = service == VercelStub::serviceName ? connections.connectVercel(u"vc_good"_s)
            : service == GitHubStub::serviceName ? f.state->github().connectGitHub(u"gho_good"_s)
                                                 : connections.connectSupabase(u"sbp_good"_s);
        QTRY_COMPARE(services.stubs.heldCount(), 1);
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
        QTRY_VERIFY_WITH_TIMEOUT(!readFile(pidFile).trimmed().isEmpty(), 30000);
        const pid_t program = pid_t(readFile(pidFile).trimmed().toInt());
        QVERIFY(program > 0);
        QCOMPARE(ai.busyJob(), std::optional<QString>(u"Construir Exportar"_s));

        blockingWait(s.f.state->signOut(true));
        QVERIFY(!workshop.buildTask());
        QCOMPARE(ai.pmJob(), std::nullopt);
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
        s.f.server.backend.hold(u"POST /rest/v1/rpc/sync_page"_s);

        QCoro::Task<void> running = [&] {
            if (flow == u"creation"_s)
                return s.f.state->project().createProject(ProjectStack::nextjs, u"Alfa web"_s, u"Porque sí."_s);
            // A page written here gives the research job's first sync something to send.
            s.f.store().put(SignedInBackend::newPage(s.f.product.id, u"Nota"_s));
            return s.f.state->research().learnFromQuestion(question.id);
        }();
        QTRY_COMPARE_WITH_TIMEOUT(s.f.server.backend.heldCount(), 1, 30000);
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
        QVERIFY(s.f.state->ai().pmJob());
        QCOMPARE(s.f.state->ai().pmJob()->productID, std::optional(s.f.product.id));
    }

    // "Parar" while a creation gets ready (its decision page syncing) ends
    // it: Claude Code never runs, the folder and the decision page go, and
    // the job says it was stopped.
    void aCreationStoppedWhileGettingReadyLeavesNothing()
    {
        QDir(ProjectState::tavornProjectsFolder()).removeRecursively();
        ScriptedSession s;
        s.f.state->setSelectedProductID(s.f.product.id);
        s.useProgram(resultLine("Hecho."));
        s.f.server.backend.hold(u"POST /rest/v1/rpc/sync_page"_s);
        AIState &ai = s.f.state->ai();

        QCoro::Task<void> creating
            = s.f.state->project().createProject(ProjectStack::nextjs, u"Alfa web"_s, u"Porque sí."_s);
        QTRY_COMPARE_WITH_TIMEOUT(s.f.server.backend.heldCount(), 1, 30000);
        const QString folder = ProjectState::tavornProjectsFolder() + u"/alfa-web"_s;
        QVERIFY(QFileInfo::exists(folder));
        QVERIFY(ai.visibleJobStops());
        ai.cancelPMJob();
        s.f.server.backend.release();
        blockingWait(std::move(creating), 60s);

        QVERIFY(!QFileInfo::exists(s.programs.filePath(u"stdin"_s)));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(ai.pmJob());
        QCOMPARE(ai.pmJob()->error, std::optional(AIState::stoppedText));
        QVERIFY(!ai.pmJob()->running);
        QCOMPARE(ai.pmJob()->productID, std::optional(s.f.product.id));
        QCOMPARE(ai.busyJob(), std::nullopt);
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
        QVERIFY(prompt.contains(u": 48"_s));
        QVERIFY(s.f.state->ai().pmJob());
        QCOMPARE(s.f.state->ai().pmJob()->productID, std::optional(s.f.product.id));
    }

    // An answer that comes while the sign-out's own requests are on their
    // way writes nothing: no seen date or image of a Figma file; no task
    // shown and no insight closed for a task made from it; no page of a sync
    // pass; no change, logo or deletion of a product.
    void anAnswerDuringTheSignOutWritesNothing_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("design load") << u"design"_s;
        QTest::newRow("task from an insight") << u"task"_s;
        QTest::newRow("sync pass") << u"sync"_s;
        QTest::newRow("product change") << u"product change"_s;
        QTest::newRow("product logo") << u"product logo"_s;
        QTest::newRow("product deletion") << u"product deletion"_s;
    }
    void anAnswerDuringTheSignOutWritesNothing()
    {
        QFETCH(QString, flow);
        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        FigmaServices figma;
        const QString key = u"AbC123defG"_s;
        DesignState &design = f.state->design();
        // The backend request whose answer is held (none: the Figma stand-in's).
        QString heldAtBackend;
        // What the flow must not have written, looked at while the sign-out
        // still has its store open.
        std::function<void()> checkStore = [] {};
        const auto productHere = [&f]() -> std::optional<Product> {
            for (const Product &product : f.store().products()) {
                if (product.id == f.product.id)
                    return product;
            }
            return std::nullopt;
        };
        QCoro::Task<void> running = [&]() -> QCoro::Task<void> {
            if (flow == u"design"_s) {
                design.setEndpoints(figma.endpoints());
                f.keychain.save(
                    QJsonDocument(QJsonObject{{u"token"_s, FigmaServices::token}, {u"login"_s, u"ana"_s}}).toJson(),
                    u"figma"_s);
                f.state->connections().loadFigma();
                figma.figma().setFile(key, FigmaServices::file(2));
                QDir(DesignState::cacheRoot()).removeRecursively();
                figma.stubs.hold(servicestubs::FigmaStub::serviceName, u"GET /v1/files/"_s + key);
                return design.loadDesign(key, false);
            }
            if (flow == u"task"_s) {
                const QUuid insight = insertInsight(f);
                blockingWait(f.state->pm().loadPMData());
                heldAtBackend = u"POST /rest/v1/tasks"_s;
                f.server.backend.hold(heldAtBackend);
                checkStore = [&f] { QVERIFY(f.state->tasks().tasks().isEmpty()); };
                return f.state->tasks().taskFromInsight(insight, std::nullopt);
            }
            if (flow == u"sync"_s) {
                const LocalPage page = SignedInBackend::newPage(f.product.id, u"Escrita en otro equipo"_s);
                f.server.writePage(page);
                heldAtBackend = u"GET /rest/v1/pages"_s;
                f.server.backend.hold(heldAtBackend);
                checkStore = [&f, id = page.id] { QVERIFY(!f.store().pages().contains(id)); };
                return f.state->sync();
            }
            heldAtBackend
                = flow == u"product deletion"_s ? u"DELETE /rest/v1/products"_s : u"PATCH /rest/v1/products"_s;
            f.server.backend.hold(heldAtBackend);
            checkStore = [&] {
                const std::optional<Product> product = productHere();
                QVERIFY(product);
                QCOMPARE(product->name, f.product.name);
                QCOMPARE(product->logoURL, std::nullopt);
            };
            if (flow == u"product change"_s)
                return f.state->updateProduct(f.product.id, u"Alfa nueva"_s, f.product.icon);
            if (flow == u"product logo"_s) {
                QImage logo(64, 64, QImage::Format_ARGB32);
                logo.fill(Qt::darkCyan);
                return f.state->setProductLogo(f.product.id, logo);
            }
            return f.state->deleteProduct(f.product.id);
        }();
        const auto held
            = [&] { return heldAtBackend.isEmpty() ? figma.stubs.heldCount() : f.server.backend.heldCount(); };
        QTRY_COMPARE(held(), 1);
        f.server.backend.hold(u"POST /auth/v1/logout"_s);
        QCoro::Task<void> signingOut = f.state->signOut(true);
        QTRY_VERIFY(f.server.backend.requestLog().count(u"POST"_s, u"/auth/v1/logout"_s) == 1);
        if (heldAtBackend.isEmpty())
            figma.stubs.release();
        else
            f.server.backend.release(heldAtBackend);
        blockingWait(std::move(running));
        checkStore();
        f.server.backend.release();
        blockingWait(std::move(signingOut));

        QCOMPARE(f.state->defaults().number(u"figmaSeen."_s + key), std::nullopt);
        QVERIFY(!QFileInfo::exists(DesignState::cacheRoot() + u'/' + key));
        QVERIFY(design.design().isEmpty());
        QCOMPARE(f.server.backend.requestLog().count(u"PATCH"_s, u"/rest/v1/pm_insights"_s), 0);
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
        f.server.backend.hold(u"POST /auth/v1/token?grant_type=password"_s);
        QCoro::Task<void> late = f.state->signIn(f.server.email, f.server.password);
        QTRY_COMPARE(f.server.backend.heldCount(), 1);

        const QString nonce = AppleSignIn::newNonce();
        blockingWait(f.state->signInWithApple(f.server.backend.issueIdToken(u"apple"_s, other, nonce), nonce));
        QVERIFY(f.state->client()->session());
        const QUuid otherID = f.state->client()->session()->userID;
        const auto erase = qScopeGuard([otherID] { LocalStore::erase(otherID); });
        if (signsOutBetween)
            blockingWait(f.state->signOut(true));
        f.server.backend.release();
        bool abandoned = false;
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
    // often it is asked for, and one that ends after the sign-out keeps
    // nothing.
    void aUsageReadingRunsOnceAndEndsWithTheSession()
    {
        ScriptedSession s;
        s.useProgram("echo run >> \"$dir/runs\"\n"
                     "while [ ! -e \"$dir/go\" ]; do sleep 0.05; done\n"
                     "echo '{\"type\":\"rate_limit_event\",\"rate_limit_info\":{\"unifiedWindows\":"
                     "{\"five_hour\":{\"utilization\":0.42,\"resetsAt\":1893456000}}}}'\n");
        AIState &ai = s.f.state->ai();
        QCOMPARE(ai.claudeUsage(), std::nullopt);
        const QString runs = s.programs.filePath(u"runs"_s);

        QCoro::Task<std::optional<QString>> first = ai.refreshClaudeUsage();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runs), 10000);
        QCoro::Task<std::optional<QString>> second = ai.refreshClaudeUsage();
        blockingWait(s.f.state->signOut(true));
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
        f.state.setURLOpener([](const QUrl &) {});
        const QJsonObject pending{{u"status"_s, 200},
                                  {u"body"_s, QJsonObject{{u"error"_s, u"authorization_pending"_s}}}};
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
        QTRY_VERIFY(f.clock.activeTimerCount() > 0);
        f.clock.advance(5s);
        QTRY_COMPARE(tokenRequests(), 1);
        // Waiting for the next request.
        QTRY_VERIFY(f.clock.activeTimerCount() > 0);

        delete signIn;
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
        QCoro::Task<void> closing = pm.setInsightStatus(insight, u"dismissed"_s);
        QVERIFY(pm.pmInsights().isEmpty());
        QTRY_COMPARE(f.server.backend.heldCount(), 1);
        blockingWait(pm.loadPMData());
        QVERIFY(pm.pmInsights().isEmpty());
        f.server.backend.release();
        blockingWait(std::move(closing));
        blockingWait(pm.loadPMData());
        QVERIFY(pm.pmInsights().isEmpty());
    }
};

TAVORN_TEST_MAIN(FlowScopesTest)
#include "tst_flowscopes.moc"
