// One-shot builds end to end: the real Claude Code program and the scripted
// model of the stand-in, whose Bash tool commits on the build's branch and
// pushes it to the bare origin; stopping a run; the automatic review that
// moving the spec starts, never at the same time as the build.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "GitRepositories.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "SpecInDesign.h"
#include "ai/AIState.h"
#include "platform/PrivateFile.h"
#include "pm/PMState.h"
#include "workshop/BuildBannerModel.h"
#include "workshop/BuildBriefs.h"
#include "workshop/WorkshopState.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

namespace {

// The claude programs this process started that are still running.
int runningClaudes()
{
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    int count = 0;
    QDirIterator processes(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString folder = processes.next();
        QFile stat(folder + u"/stat"_s);
        QFile commandLine(folder + u"/cmdline"_s);
        if (!stat.open(QIODevice::ReadOnly) || !commandLine.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z" && fields[1] == self && commandLine.readAll().contains("stream-json"))
            ++count;
    }
    return count;
}

QStringList mcpFilesLeft()
{
    return QDir(privateFolder()).entryList({u"tavorn-mcp-*.json"_s}, QDir::Files);
}

// The most claude programs seen running at once while it lives.
struct ClaudeWatch
{
    QTimer timer;
    int most = 0;

    ClaudeWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { most = std::max(most, runningClaudes()); });
        timer.start(10);
    }
};

AnthropicTurn bash(const QString &command)
{
    return AnthropicTurn::toolUse(u"Bash"_s, {{u"command"_s, command}, {u"description"_s, u"git"_s}});
}

} // namespace

class BuildRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

    // The spec in design, with every step its jobs show.
    struct Build : SpecInDesign
    {
        QStringList steps;
        QObject watching; // goes before `steps`, and the state after both

        Build()
        {
            QObject::connect(&f.state->ai(), &AIState::pmJobChanged, &watching, [this] {
                if (const auto &job = f.state->ai().pmJob(); job && (steps.isEmpty() || steps.last() != job->step))
                    steps.append(job->step);
            });
        }

        PageSummary summary() const { return f.page(spec.id).summary(); }
        WorkshopState &workshop() { return f.state->workshop(); }
        PMJob job() const { return *f.state->ai().pmJob(); }

        void awaitBuild()
        {
            const BackgroundTask task = *workshop().buildTask();
            blockingWait(task.task.join(), 240s);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    // Claude Code writes, commits and pushes on the build's branch; the
    // address in its final message is kept for the spec and the banner
    // offers it.
    void aBuildThatOpensAPullRequest()
    {
        Build b;
        b.f.state->pm().setPmAutoReview(false);
        const QString branch = u"tavorn/s-7-exportar-a-csv"_s;
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(u"Write"_s,
                                   {{u"file_path"_s, b.worktree() + u"/exportar.csv"_s}, {u"content"_s, u"a,b\n"_s}}),
            bash(u"git add -A"_s),
            bash(u"git commit -q -m 'Exporta a CSV (S-7)'"_s),
            bash(u"git push -q -u origin "_s + branch),
            AnthropicTurn::text(u"Hecho: exporta a CSV.\n[PR #12](https://github.com/acme/app/pull/12)."_s),
        }});
        const qsizetype before = m_claude.modelCallCount();
        const BuildBrief brief = BuildBriefs::forSpec(b.summary(), *b.f.state);
        b.workshop().startBuild(brief, b.clone);
        QCOMPARE(b.job().title, u"Construir S-7 Exportar a CSV"_s);
        QCOMPARE(b.job().step, u"Preparando una copia aparte del código…"_s);
        QVERIFY(BuildBannerModel::of(*b.f.state, b.summary()).building);
        b.awaitBuild();

        QVERIFY2(!b.job().error, qPrintable(b.job().error.value_or(QString())));
        QCOMPARE(b.job().step, u"PR abierto: https://github.com/acme/app/pull/12"_s);
        QVERIFY(b.steps.contains(u"Listo: construir S-7 Exportar a CSV."_s));
        const QString key = u"build.pr."_s + b.spec.id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(b.f.defaults.string(key), std::optional<QString>(u"https://github.com/acme/app/pull/12"_s));
        const BuildBannerModel banner = BuildBannerModel::of(*b.f.state, b.summary());
        QCOMPARE(banner.heading, u"En construcción"_s);
        QCOMPARE(banner.pr, std::optional<QUrl>(QUrl(u"https://github.com/acme/app/pull/12"_s)));

        const QString remote = b.repos.remotePath(u"acme/app"_s);
        QCOMPARE(GitRepositories::git(remote, {u"log"_s, u"-1"_s, u"--format=%s"_s, branch}).trimmed(),
                 u"Exporta a CSV (S-7)"_s);
        QCOMPARE(GitRepositories::git(remote, {u"show"_s, branch + u":exportar.csv"_s}), u"a,b\n"_s);
        QCOMPARE(GitRepositories::git(b.clone, {u"branch"_s, u"--show-current"_s}).trimmed(), u"main"_s);
        QVERIFY(!QFileInfo::exists(b.clone + u"/exportar.csv"_s));
        const QString prompt = WorkshopState::buildPrompt(b.f.product.name, branch, brief, u"S-7"_s);
        QVERIFY(m_claude.promptsSince(before).contains(prompt));
    }

    // "Parar" while Claude Code runs: the program and its MCP file go, the
    // job says the work stays on its branch. With the automatic review on,
    // the review that moving the spec started runs first, alone.
    void stoppingARunAfterTheReview()
    {
        Build b;
        QVERIFY(b.f.state->pm().pmAutoReview());
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::text(u"Revisada: bien."_s),
            bash(u"python3 -c 'import time; time.sleep(60)'"_s),
        }});
        ClaudeWatch watch;
        const qsizetype before = m_claude.modelCallCount();
        b.workshop().startBuild(BuildBriefs::forSpec(b.summary(), *b.f.state), b.clone);
        QTRY_COMPARE_WITH_TIMEOUT(m_claude.modelCallCount(), before + 2, 120000);
        QTRY_COMPARE_WITH_TIMEOUT(runningClaudes(), 1, 10000);
        QVERIFY(b.steps.contains(u"Esperando a que termine «Revisar S-7»…"_s));
        QCOMPARE(b.job().title, u"Construir S-7 Exportar a CSV"_s);

        const BackgroundTask task = *b.workshop().buildTask();
        b.workshop().stopBuild();
        QVERIFY(!b.workshop().isBuilding());
        QCOMPARE(b.job().error, std::optional<QString>(WorkshopState::stoppedText));
        QVERIFY(!b.job().running);
        blockingWait(task.task.join(), 60s);
        QTRY_COMPARE_WITH_TIMEOUT(runningClaudes(), 0, 10000);
        QVERIFY(mcpFilesLeft().isEmpty());
        QCOMPARE(b.job().error, std::optional<QString>(WorkshopState::stoppedText));
        QCOMPARE(watch.most, 1);
        QCOMPARE(b.f.state->workshop().buildPR(b.spec.id), std::nullopt);
        QCOMPARE(b.f.state->ai().busyJob(), std::nullopt);
    }
};

TAVORN_TEST_MAIN(BuildRealTest)
#include "tst_build_real.moc"
