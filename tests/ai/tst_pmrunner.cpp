// The AI job runner against scripted Claude Code programs and the local
// backend: what the visible job shows, when it syncs, reloads and notifies.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "SessionFixture.h"
#include "agents/MCPAccess.h"
#include "ai/AIState.h"
#include "home/VisitsState.h"
#include "platform/NotificationCenter.h"
#include "platform/PrivateFile.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

QByteArray toolCall(const QByteArray &name, const QByteArray &input)
{
    return "echo '{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"tool_use\",\"id\":\"t\",\"name\":\""
        + name + "\",\"input\":" + input + "}]}}'\n";
}

QByteArray result(const QByteArray &text, bool isError)
{
    return "echo '{\"type\":\"result\",\"subtype\":\"" + QByteArray(isError ? "error" : "success")
        + "\",\"is_error\":" + (isError ? "true" : "false") + ",\"result\":\"" + text + "\"}'\n";
}

QStringList mcpFilesLeft()
{
    return QDir(privateFolder()).entryList({u"tavorn-mcp-*.json"_s}, QDir::Files);
}

// A signed-in state whose Claude Code is a script in a folder of its own.
struct RunnerFixture
{
    QTemporaryDir dir;
    SessionFixture session;
    RecordingNotificationCenter notifications;

    RunnerFixture()
    {
        session.start();
        session.state->ai().setNotificationCenter(&notifications);
    }

    AIState &ai() { return session.state->ai(); }

    void useProgram(const QByteArray &body)
    {
        const QString path = writeScript(dir.filePath(u"claude"_s), "cat >/dev/null\n" + body);
        ai().setClaudeStatus(ClaudeCode::Status{path, u"2.0.0"_s, true, u"claude.ai"_s, std::nullopt});
    }

    qsizetype pmLoads() const { return session.server.requests(u"GET"_s, u"/rest/v1/pm_insights"_s).size(); }
};

} // namespace

class PMRunnerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase() { useOwnRuntimeFolder(m_runtime); }

    void friendlyTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("rate limit in capitals")
            << u"API Error: RATE LIMIT exceeded"_s
            << u"Tu suscripción de Claude ha llegado a su límite. Vuelvo a intentarlo cuando se renueve."_s;
        QTest::newRow("login")
            << u"Please run /login"_s
            << u"Claude Code ha perdido la sesión. Ábrelo en un terminal con «claude» y vuelve a entrar."_s;
        QTest::newRow("empty") << QString() << u"Claude Code se ha parado sin explicar por qué."_s;
        QTest::newRow("long") << QString(400, u'x') << QString(300, u'x');
        const QString offline = u"No he podido llegar a Claude: revisa tu conexión a internet y vuelve a intentarlo."_s;
        QTest::newRow("connection error") << u"API Error: Connection error."_s << offline;
        QTest::newRow("timed out") << u"API Error: Request timed out."_s << offline;
        QTest::newRow("refused") << u"connect ECONNREFUSED 127.0.0.1:443"_s << offline;
        const QString down
            = u"El servicio de Claude no responde bien ahora mismo. Vuelve a intentarlo en unos minutos."_s;
        QTest::newRow("overloaded")
            << u"API Error: 529 {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\"}}"_s << down;
        QTest::newRow("server error") << u"API Error: 500 Internal server error"_s << down;
        QTest::newRow("bad request")
            << u"API Error: 400 {\"type\":\"error\",\"error\":{\"type\":\"invalid_request_error\"}}"_s
            << u"Claude no ha aceptado la petición de este trabajo. Vuelve a intentarlo; si se repite, actualiza "
               "Claude Code."_s;
        QTest::newRow("refused key wins over api error")
            << u"API Error: 401 {\"error\":{\"type\":\"authentication_error\"}}"_s
            << u"Claude Code ha perdido la sesión. Ábrelo en un terminal con «claude» y vuelve a entrar."_s;
        QTest::newRow("no result") << u"Claude Code se ha parado sin terminar (código 3)."_s
                                   << u"Claude Code se ha parado sin terminar (código 3)."_s;
    }
    void friendlyTexts()
    {
        QFETCH(QString, text);
        QTEST(AIState::friendly(text), "shown");
    }

    void endings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<int>("passes");
        QTest::newRow("a page written, then success") << QByteArray(
            toolCall("mcp__tavorn__create_page", "{\"title\":\"Plan\"}") + "sleep 0.2\n" + result("Hecho.", false))
                                                      << true << u"Listo: preparar la pregunta."_s << QString()
                                                      << u"Tavorn ha terminado|Preparar la pregunta"_s << 2;
        QTest::newRow("a file read, then failure")
            << QByteArray(toolCall("Read", "{\"file_path\":\"/a/b.swift\"}") + result("Rate limit reached", true))
            << false << u"Leyendo a/b.swift…"_s
            << u"Tu suscripción de Claude ha llegado a su límite. Vuelvo a intentarlo cuando se renueve."_s
            << u"Tavorn no ha podido terminar|Tu suscripción de Claude ha llegado a su límite. Vuelvo a intentarlo cuando se renueve."_s
            << 1;
        QTest::newRow("no result")
            << QByteArray("exit 3") << false << u"Empezando…"_s
            << u"Claude Code se ha parado sin terminar (código 3)."_s
            << u"Tavorn no ha podido terminar|Claude Code se ha parado sin terminar (código 3)."_s << 1;
    }
    void endings()
    {
        QFETCH(QByteArray, body);
        RunnerFixture f;
        f.useProgram(body);
        const qsizetype passesBefore = f.session.passes();
        const bool ran = blockingWait(f.ai().runPM(u"Preparar la pregunta"_s, u"Hazlo"_s, std::nullopt, true, false));
        QTEST(ran, "success");
        const PMJob job = *f.ai().pmJob();
        QVERIFY(!job.running);
        QTEST(job.step, "step");
        QTEST(job.error.value_or(QString()), "error");
        QCOMPARE(job.summary.has_value(), ran);
        QCOMPARE(f.notifications.posted().size(), 1);
        QTEST(f.notifications.posted().first().title + u'|' + f.notifications.posted().first().body, "notification");
        QFETCH(int, passes);
        QTRY_COMPARE(int(f.session.passes() - passesBefore), passes);
        QCOMPARE(f.pmLoads(), 2);
        QVERIFY(mcpFilesLeft().isEmpty());
    }

    void withoutClaudeNothingRunsOrFollows()
    {
        RunnerFixture f;
        f.ai().setClaudeStatus(ClaudeCode::Status{});
        const qsizetype passesBefore = f.session.passes();
        QVERIFY(!blockingWait(f.ai().runPM(u"Revisar"_s, u"p"_s, std::nullopt, true, false)));
        QCOMPARE(f.ai().pmJob()->error,
                 std::optional<QString>(u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s));
        QVERIFY(!f.ai().pmJob()->running);
        QVERIFY(f.notifications.posted().isEmpty());
        QCOMPARE(f.session.passes(), passesBefore);
        QCOMPARE(f.pmLoads(), 0);
    }

    void notificationsSwitchedOffPostNothing()
    {
        RunnerFixture f;
        f.session.state->visits().setNotificationsEnabled(false);
        f.useProgram(result("Hecho.", false));
        QVERIFY(blockingWait(f.ai().runPM(u"Revisar"_s, u"p"_s, std::nullopt, true, false)));
        QVERIFY(f.notifications.posted().isEmpty());
    }

    // While a job runs a second one is refused and changes nothing; a
    // cancelled job still ends with its sync, reload and notification, and
    // the next job replaces it entirely.
    void oneJobAtATimeAndCancelling()
    {
        RunnerFixture f;
        f.useProgram(toolCall("Grep", "{\"pattern\":\"TODO\"}") + "sleep 30\n" + result("tarde", false));
        auto first = f.ai().runPM(u"Documentar"_s, u"p"_s, std::nullopt, true, false);
        QTRY_COMPARE(f.ai().pmJob()->step, u"Buscando «TODO»…"_s);
        QCOMPARE(mcpFilesLeft().size(), 1);
        const PMJob running = *f.ai().pmJob();
        QVERIFY(!blockingWait(f.ai().runPM(u"Otro"_s, u"p"_s, std::nullopt, true, false)));
        QCOMPARE(*f.ai().pmJob(), running);

        f.ai().cancelPMJob();
        QVERIFY(!blockingWait(std::move(first), std::chrono::seconds(10)));
        QVERIFY(!f.ai().pmJob()->running);
        QVERIFY(f.ai().pmJob()->error);
        QVERIFY(mcpFilesLeft().isEmpty());
        QCOMPARE(f.pmLoads(), 2);
        QCOMPARE(f.notifications.posted().size(), 1);
        QCOMPARE(f.notifications.posted().first().title, u"Tavorn no ha podido terminar"_s);

        f.ai().changePMJob(1, [](PMJob &job) { job.pageID = QUuid::createUuid(); });
        f.useProgram(result("Hecho.", false));
        const PMRun next = blockingWait(f.ai().runPMJob(u"Revisar"_s, u"p"_s, std::nullopt, false, false));
        QVERIFY(next.success);
        QCOMPARE(f.ai().pmJob()->error, std::nullopt);
        QCOMPARE(f.ai().pmJob()->pageID, std::nullopt);
        // The earlier job's number no longer reaches the visible job.
        QVERIFY(!f.ai().changePMJob(next.generation - 1, [](PMJob &job) { job.title = u"x"_s; }));
        QCOMPARE(f.ai().pmJob()->title, u"Revisar"_s);
    }

    // "Parar" and the idle limit end a job whose program is still running:
    // the job says why, what the program already answered is not taken as
    // done, and the runner takes the next job.
    void aStoppedJobEndsAsStoppedAndFreesTheRunner_data()
    {
        QTest::addColumn<bool>("byHand");
        QTest::newRow("Parar") << true;
        QTest::newRow("silent for too long") << false;
    }

    void aStoppedJobEndsAsStoppedAndFreesTheRunner()
    {
        QFETCH(bool, byHand);
        RunnerFixture f;
        // It answers, then hangs without exiting.
        f.useProgram(toolCall("Grep", "{\"pattern\":\"TODO\"}") + result("Hecho a medias.", false) + "exec sleep 60\n");
        auto job = f.ai().runPMJob(u"Documentar"_s, u"p"_s, std::nullopt, true, false);
        QTRY_COMPARE(f.ai().pmJob()->summary, std::optional<QString>(u"Hecho a medias."_s));
        QVERIFY(f.ai().visibleJobRuns());
        if (byHand) {
            f.ai().cancelPMJob();
        } else {
            // The state's clock drives the limit: ten minutes of silence.
            f.session.clock.advance(std::chrono::minutes(10) - std::chrono::seconds(1));
            QCoreApplication::processEvents();
            QVERIFY(f.ai().pmJob()->running);
            f.session.clock.advance(std::chrono::seconds(1));
        }
        const PMRun run = blockingWait(std::move(job), std::chrono::seconds(20));
        QVERIFY(!run.success);
        const PMJob ended = *f.ai().pmJob();
        QVERIFY(!ended.running);
        QCOMPARE(
            ended.error,
            std::optional<QString>(byHand ? AIState::stoppedText : AIState::idleStopText(std::chrono::minutes(10))));
        QCOMPARE(ended.summary, std::nullopt);
        QVERIFY(!ended.step.startsWith(u"Listo"_s));
        QCOMPARE(f.ai().busyJob(), std::nullopt);
        QVERIFY(mcpFilesLeft().isEmpty());

        f.useProgram(result("Hecho.", false));
        QVERIFY(blockingWait(f.ai().runPM(u"Revisar"_s, u"p"_s, std::nullopt, false, false)));
        QCOMPARE(f.ai().pmJob()->error, std::nullopt);
    }

    void idleTextsSayHowLong_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("ten minutes") << 600 << u"Claude Code ha pasado 10 minutos sin decir nada y lo he parado."_s;
        QTest::newRow("one minute") << 60 << u"Claude Code ha pasado 1 minuto sin decir nada y lo he parado."_s;
        QTest::newRow("one second") << 1 << u"Claude Code ha pasado 1 segundo sin decir nada y lo he parado."_s;
        QTest::newRow("seconds") << 5 << u"Claude Code ha pasado 5 segundos sin decir nada y lo he parado."_s;
    }

    void idleTextsSayHowLong()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(AIState::idleStopText(std::chrono::seconds(seconds)), text);
    }

    // A token revoked in the access screen is made again once; the job runs
    // with the new one.
    void aRevokedTokenIsMadeAgain()
    {
        RunnerFixture f;
        const QString old = blockingWait(f.ai().pmToken());
        for (const AccessToken &token : blockingWait(f.session.state->mcp().accessTokens()))
            blockingWait(f.session.state->mcp().revokeAccessToken(token.id));
        f.useProgram(result("Hecho.", false));
        QVERIFY(blockingWait(f.ai().runPM(u"Revisar"_s, u"p"_s, std::nullopt, false, false)));
        const QString now = blockingWait(f.ai().pmToken());
        QVERIFY(now != old);
        QCOMPARE(blockingWait(f.session.state->mcp().accessTokens()).size(), 1);
    }
};

TAVORN_TEST_MAIN(PMRunnerTest)
#include "tst_pmrunner.moc"
