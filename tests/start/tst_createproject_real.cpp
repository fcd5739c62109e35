// Creating a project end to end: the real Claude Code program and the
// scripted model, whose Write and Bash tools make the base of the code in the
// new folder, commit it and run a stand-in gh that makes a bare "GitHub"
// repository and pushes to it; the repository is then linked to the product.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "GitHubStub.h"
#include "GitRepositories.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "github/GitHubEndpoints.h"
#include "github/GitHubFeature.h"
#include "home/VisitsState.h"
#include "platform/NotificationCenter.h"
#include "pm/PMState.h"
#include "services/connections/ConnectionsState.h"
#include "start/ProjectState.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

namespace {

const QString token = u"gho_ana"_s;

AnthropicTurn bash(const QString &command)
{
    return AnthropicTurn::toolUse(u"Bash"_s, {{u"command"_s, command}, {u"description"_s, u"base"_s}});
}

AnthropicTurn write(const QString &path, const QString &content)
{
    return AnthropicTurn::toolUse(u"Write"_s, {{u"file_path"_s, path}, {u"content"_s, content}});
}

QJsonObject githubFixture(const QStringList &repos)
{
    QJsonArray known;
    for (const QString &repo : repos)
        known.append(QJsonObject{
            {u"id"_s, known.size() + 1}, {u"full_name"_s, repo}, {u"private"_s, true}, {u"releases"_s, QJsonArray()}});
    return {{u"token"_s, token}, {u"login"_s, u"ana"_s}, {u"repos"_s, known}};
}

} // namespace

class CreateProjectRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

    // The creation's prompt as the model received it.
    QString promptSince(qsizetype from) const
    {
        for (const QString &text : m_claude.promptsSince(from)) {
            if (text.contains(u"Eres Tavorn, el PM del producto"_s))
                return text;
        }
        return {};
    }

    // A signed-in product, Claude Code signed in, GitHub connected to the
    // stand-in; every step the visible job shows, and whether the decision
    // page was on the backend when the job showed it.
    struct Creation
    {
        GitRepositories repos;
        SessionFixture f;
        QStringList steps;
        QList<bool> decisionOnBackend;
        RecordingNotificationCenter notifications;

        Creation(ServiceStubs &stubs, const QStringList &knownRepos, const QStringList &mvp = {})
        {
            for (qsizetype i = 0; i < mvp.size(); ++i) {
                LocalPage spec = SignedInBackend::newPage(f.product.id, mvp.at(i), u"Con el móvil."_s, std::nullopt,
                                                          double(i + 1), PageKind::spec);
                spec.status = PageStatus::concept_;
                f.server.writePage(spec);
            }
            f.start();
            f.state->setSelectedProductID(f.product.id);
            f.state->pm().setPmAutoReview(false);
            f.state->ai().setClaudeStatus(ClaudeFixture::signedIn());
            f.state->ai().setNotificationCenter(&notifications);
            f.state->visits().setNotificationsEnabled(true);
            f.state->connections().setGitHubToken(token);
            QObject::connect(&f.state->ai(), &AIState::pmJobChanged, &f.state->ai(), [this] {
                const auto &job = f.state->ai().pmJob();
                if (!job || (!steps.isEmpty() && steps.last() == job->step))
                    return;
                steps.append(job->step);
                const std::optional<LocalPage> page = decision();
                decisionOnBackend.append(page && f.server.serverRow(page->id).has_value());
            });
            QDir(ProjectState::tavornProjectsFolder()).removeRecursively();
            QFile::remove(QDir::homePath() + u"/gh-calls"_s);
            stubs.github().setFixture(githubFixture(knownRepos));
            GitHubEndpoints endpoints;
            endpoints.api = stubs.baseUrl(u"github"_s);
            endpoints.web = stubs.baseUrl(u"github"_s);
            endpoints.allowLoopbackHttp = true;
            f.state->github().setEndpoints(endpoints);
        }

        void create(const QString &name, ProjectStack stack)
        {
            blockingWait(f.state->project().createProject(stack, name, u"Porque lo dicen las specs."_s), 240s);
        }

        std::optional<LocalPage> decision() const
        {
            for (const LocalPage &page : f.store().pages()) {
                if (page.kind == PageKind::decision)
                    return page;
            }
            return std::nullopt;
        }

        PMJob job() const { return *f.state->ai().pmJob(); }
        Product product() const { return f.store().products().value(0); }
        // "title|body" of each notification posted.
        QStringList posted() const
        {
            QStringList shown;
            for (const LocalNotification &each : notifications.posted())
                shown.append(each.title + u'|' + each.body);
            return shown;
        }
        QString ghCalls() const
        {
            QFile calls(QDir::homePath() + u"/gh-calls"_s);
            return calls.open(QIODevice::ReadOnly) ? QString::fromUtf8(calls.readAll()) : QString();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        // Claude Code's shell looks in these before the test's own PATH: a
        // real gh there would create a real repository.
        for (const QString &place :
             {u"/home/linuxbrew/.linuxbrew/bin/gh"_s, u"/usr/local/bin/gh"_s, u"/usr/bin/gh"_s, u"/bin/gh"_s}) {
            if (QFileInfo::exists(place))
                QSKIP("a real gh is installed ahead of the stand-in");
        }
        QVERIFY(m_claude.start());
        const QString bin = QDir::homePath() + u"/.local/bin"_s;
        QDir().mkpath(bin);
        QVERIFY(QFile::copy(QFINDTESTDATA(u"gh-standin.sh"_s), bin + u"/gh"_s));
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    }

    // "Mi App" while ~/Tavorn/mi-app is taken: the folder gets "-2", the
    // repository keeps the plain slug; the decision page reaches the backend
    // before Claude Code starts; the MVP specs are named with their ids; once
    // the stand-in gh made the repository, it is linked to the product.
    void aProjectLinkedToItsNewRepository()
    {
        Creation c(m_claude.stubs, {u"ana/mi-app"_s}, {u"Registro"_s, u"Pagos"_s});
        const QString taken = ProjectState::tavornProjectsFolder() + u"/mi-app"_s;
        QDir().mkpath(taken);
        const QString folder = taken + u"-2"_s;
        m_claude.anthropic().setScript(AnthropicScript{{
            write(folder + u"/README.md"_s, u"# Mi App\n\nLa documentación del producto está en Tavorn.\n"_s),
            bash(u"git add -A"_s),
            bash(u"git commit -q -m 'Base del proyecto'"_s),
            bash(u"gh repo create mi-app --private --source . --remote origin --push"_s),
            AnthropicTurn::text(u"Hecho.\nhttps://github.com/ana/mi-app"_s),
        }});
        const qsizetype before = m_claude.modelCallCount();
        c.create(u"Mi App"_s, ProjectStack::expo);

        QVERIFY2(!c.job().error, qPrintable(c.job().error.value_or(QString())));
        QCOMPARE(c.job().title, u"Crear el proyecto"_s);
        QCOMPARE(c.job().step, u"Proyecto creado: ana/mi-app"_s);
        QCOMPARE(c.product().githubRepo, std::optional<QString>(u"ana/mi-app"_s));
        QCOMPARE(c.f.state->pm().repoFolder(c.f.product.id), std::optional<QString>(folder));
        QCOMPARE(c.f.state->project().project()->branch, u"main"_s);
        QCOMPARE(c.posted(), QStringList{u"Tavorn ha terminado|Crear el proyecto"_s});
        QCOMPARE(c.ghCalls(), u"repo create mi-app --private --source . --remote origin --push\n"_s);
        const QString remote = c.repos.remotePath(u"ana/mi-app"_s);
        QCOMPARE(GitRepositories::git(remote, {u"log"_s, u"-1"_s, u"--format=%s"_s, u"main"_s}).trimmed(),
                 u"Base del proyecto"_s);
        QVERIFY(QDir(taken).isEmpty());

        const std::optional<LocalPage> decision = c.decision();
        QVERIFY(decision);
        QCOMPARE(decision->title, u"Tecnología de Alfa: App móvil · Expo + Supabase"_s);
        QCOMPARE(decision->content,
                 ProjectState::decisionContent(u"Alfa"_s, ProjectStack::expo, u"Porque lo dicen las specs."_s));
        QCOMPARE(decision->status, PageStatus::accepted);
        const qsizetype running = c.steps.indexOf(u"Empezando…"_s, c.steps.indexOf(u"Guardando la decisión…"_s));
        QVERIFY2(running > 0, qPrintable(c.steps.join(u" | "_s)));
        QVERIFY(c.decisionOnBackend.at(running));

        const QString prompt = promptSince(before);
        QVERIFY(prompt.contains(u"gh repo create mi-app --private --source . --remote origin --push\n"_s));
        const QList<PageSummary> specs = c.f.state->project().specs();
        QCOMPARE(specs.size(), 2);
        const auto named = [](const PageSummary &spec) {
            return spec.code().value_or(u"?"_s) + u" «"_s + spec.title + u"» (id "_s
                + spec.id.toString(QUuid::WithoutBraces) + u')';
        };
        QVERIFY2(prompt.contains(u"las specs del MVP: "_s + named(specs.at(0)) + u", "_s + named(specs.at(1)) + u"."_s),
                 qPrintable(prompt));
    }

    // "Parar" while Claude Code makes the project: the program ends, the
    // folder and the decision page this creation made go, the folder of the
    // same name that was there before stays, and the job says it stopped.
    void aCreationStoppedWhileClaudeCodeWorksLeavesNothing()
    {
        Creation c(m_claude.stubs, {});
        const QString taken = ProjectState::tavornProjectsFolder() + u"/mi-app"_s;
        QDir().mkpath(taken);
        {
            QFile notes(taken + u"/notas.txt"_s);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("mías");
        }
        const QString folder = taken + u"-2"_s;
        m_claude.anthropic().setScript(AnthropicScript{{
            write(folder + u"/README.md"_s, u"# Mi App\n"_s),
            bash(u"sleep 60"_s),
            AnthropicTurn::text(u"Hecho."_s),
        }});
        AIState &ai = c.f.state->ai();
        QCoro::Task<void> creating
            = c.f.state->project().createProject(ProjectStack::expo, u"Mi App"_s, u"Porque sí."_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + u"/README.md"_s), 120000);
        QVERIFY(ai.visibleJobStops());
        ai.cancelPMJob();
        blockingWait(std::move(creating), 120s);

        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo::exists(taken + u"/notas.txt"_s));
        QCOMPARE(c.job().error, std::optional(AIState::stoppedText));
        QVERIFY(!c.job().running);
        QCOMPARE(ai.busyJob(), std::nullopt);
        for (const PageSummary &page : c.f.state->pages())
            QVERIFY2(page.kind != PageKind::decision, qPrintable(page.title));
        QCOMPARE(c.product().githubRepo, std::nullopt);
        QCOMPARE(c.f.state->pm().repoFolder(c.f.product.id), std::nullopt);
        QCOMPARE(c.posted(), QStringList{u"Tavorn no ha podido terminar|"_s + AIState::stoppedText});
        QVERIFY(c.ghCalls().isEmpty());
    }

    // A name that slugifies to nothing makes ~/Tavorn/producto. Claude Code
    // commits but never makes the remote: the project is not made, so the
    // folder does not become the product's and the job says what is missing,
    // without "Proyecto creado".
    void withoutARemoteNothingIsLinked()
    {
        Creation c(m_claude.stubs, {});
        const QString folder = ProjectState::tavornProjectsFolder() + u"/producto"_s;
        m_claude.anthropic().setScript(AnthropicScript{{
            write(folder + u"/README.md"_s, u"# Producto\n"_s),
            bash(u"git add -A"_s),
            bash(u"git commit -q -m 'Base del proyecto'"_s),
            AnthropicTurn::text(u"Hecho, pero sin repositorio."_s),
        }});
        const qsizetype before = m_claude.modelCallCount();
        c.create(u"¡¡…!!"_s, ProjectStack::nextjs);

        QCOMPARE(c.job().error,
                 std::optional<QString>(u"El proyecto está en ~/Tavorn/producto, pero no se ha subido a "
                                        "GitHub: falta su remoto «origin». Súbelo con gh y enlaza el "
                                        "repositorio en Producción."_s));
        QVERIFY(!c.job().step.startsWith(u"Proyecto creado"_s));
        QCOMPARE(c.product().githubRepo, std::nullopt);
        QCOMPARE(c.f.state->pm().repoFolder(c.f.product.id), std::nullopt);
        QVERIFY(!c.f.state->project().newProductDone(c.product()).contains(NewProductStep::project));
        QCOMPARE(c.posted(), QStringList{u"Tavorn no ha podido terminar|"_s + *c.job().error});
        QVERIFY(c.ghCalls().isEmpty());
        const QString prompt = promptSince(before);
        QVERIFY(prompt.contains(u"las specs del MVP: (aún no hay; usa product_summary)."_s));
        QVERIFY(prompt.contains(u"gh repo create producto --private"_s));
    }

    // The repository is made and pushed, but GitHub does not let Tavorn read
    // it: the job says so, the product stays unlinked.
    void aRepositoryTavornCannotReadStaysUnlinked()
    {
        Creation c(m_claude.stubs, {});
        const QString folder = ProjectState::tavornProjectsFolder() + u"/tienda"_s;
        m_claude.anthropic().setScript(AnthropicScript{{
            write(folder + u"/README.md"_s, u"# Tienda\n"_s),
            bash(u"git add -A"_s),
            bash(u"git commit -q -m 'Base del proyecto'"_s),
            bash(u"gh repo create tienda --private --source . --remote origin --push"_s),
            AnthropicTurn::text(u"https://github.com/ana/tienda"_s),
        }});
        c.create(u"Tienda"_s, ProjectStack::nextjs);

        const QString error = c.job().error.value_or(QString());
        QVERIFY2(
            error.startsWith(u"El proyecto está en GitHub (ana/tienda), pero no he podido enlazarlo al producto: "_s),
            qPrintable(error));
        QVERIFY(!c.job().step.startsWith(u"Proyecto creado"_s));
        QCOMPARE(c.product().githubRepo, std::nullopt);
        QCOMPARE(c.f.state->pm().repoFolder(c.f.product.id), std::optional<QString>(folder));
        QCOMPARE(
            GitRepositories::git(c.repos.remotePath(u"ana/tienda"_s), {u"log"_s, u"-1"_s, u"--format=%s"_s}).trimmed(),
            u"Base del proyecto"_s);
    }
};

TAVORN_TEST_MAIN(CreateProjectRealTest)
#include "tst_createproject_real.moc"
