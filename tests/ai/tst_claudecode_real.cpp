// The real Claude Code program (installed by scripts/claude-code), offline:
// signed in through an API key helper, talking to the Anthropic stand-in.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "ai/ClaudeCodeSetup.h"
#include "ai/ClaudeRun.h"
#include "platform/PrivateFile.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;
using ClaudeCode::Event;

// Drives the real program through ClaudeCode::status and ClaudeCode::run and checks both ends: the
// events that come out, and the arguments and model requests that went in. Each run starts a small
// shell script that saves its arguments to bin/args and then becomes the real program, while the
// stub behind m_claude answers with scripted model turns. The order of the tests matters:
// initTestCase builds the folder and the script, and resumesTheSession continues the session that
// readsThenAnswers stored. Each run overwrites bin/args, so a test reads it right after its own
// run.
class ClaudeCodeRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;
    QTemporaryDir m_work;
    QString m_recorder; // records its arguments, then runs the real program

    // Leaves canBuild at its default, which gives the read-only tool list that readsThenAnswers
    // checks.
    ClaudeCode::RunOptions options(const QString &prompt)
    {
        return {.path = m_recorder,
                .prompt = prompt,
                .folder = m_work.filePath(u"app"_s),
                .mcpURL = m_claude.stubs.baseUrl(u"mcp"_s).toString(), // no server there: the run goes on without it
                .token = u"mcp-token"_s,
                .resume = std::nullopt};
    }

    // Blocks until the stream has ended, so the caller gets the whole list of events at once and
    // the program's files can be checked straight after.
    QList<Event> runToEnd(ClaudeCode::RunOptions run)
    {
        return blockingWait(ClaudeCode::collect(ClaudeCode::run(std::move(run))), 120s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
        QDir().mkpath(m_work.filePath(u"app/src"_s));
        QFile source(m_work.filePath(u"app/src/main.ts"_s));
        QVERIFY(source.open(QIODevice::WriteOnly));
        // readsThenAnswers later looks for this text in what the program sends to the model.
        source.write("console.log('hola');\n");
        QDir().mkpath(m_work.filePath(u"bin"_s));
        // Each argument ends in a NUL byte, because an argument may itself hold a newline. exec
        // replaces the shell, so standard input, signals and the exit code are those of the real
        // program. The path stands between single quotes and so must not hold one.
        m_recorder = writeScript(m_work.filePath(u"bin/claude"_s),
                                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(dirname \"$0\")/args\"\nexec '"
                                     + realClaudePath().toUtf8() + "' \"$@\"");
    }

    void statusSignedInThroughKeyHelper()
    {
        ClaudeCode::Setup setup;
        setup.installLocations = {realClaudePath()};
        const ClaudeCode::Status status = blockingWait(ClaudeCode::status(setup), 60s);
        QCOMPARE(status.path, realClaudePath());
        QVERIFY2(status.version.value_or(QString()).endsWith(u"(Claude Code)"_s), qPrintable(*status.version));
        QVERIFY(status.loggedIn);
        QCOMPARE(status.authMethod, u"api_key_helper"_s);
        QCOMPARE(status.email, std::nullopt);
    }

    void readsThenAnswers()
    {
        const QString file = m_work.filePath(u"app/src/main.ts"_s);
        AnthropicScript script;
        // The first turn asks for the Read tool and the second answers in text, so the program has
        // to call the model twice.
        script.turns
            = {AnthropicTurn::toolUse(u"Read"_s, {{u"file_path"_s, file}}), AnthropicTurn::text(u"Hecho.\n[[G-4]]"_s)};
        m_claude.anthropic().setScript(script);
        // Requests logged by earlier tests would otherwise count in the size check below.
        m_claude.stubs.clearRequestLog();

        const QList<Event> events = runToEnd(options(u"Documenta el producto."_s));

        QVERIFY(!events.isEmpty());
        QCOMPARE(events.first().type(), Event::Case::session);
        QVERIFY(QUuid::fromString(events.first().payloadText()).isNull() == false);
        // Session events carry an id that differs from run to run, so they are left out of the
        // exact comparison.
        QList<Event> rest;
        for (const Event &event : events) {
            if (event.type() != Event::Case::session)
                rest.append(event);
        }
        // The progress text shows the path relative to the run's folder: app/src/main.ts becomes
        // src/main.ts. The answer comes twice, once as text and once as the payload of the ending.
        QCOMPARE(rest,
                 (QList<Event>{Event::progress(u"Leyendo src/main.ts…"_s), Event::text(u"Hecho.\n[[G-4]]"_s),
                               Event::finished(u"Hecho.\n[[G-4]]"_s, false)}));

        // The program read the file for real and sent it back to the model.
        const QList<StubRequest> calls = m_claude.modelCalls();
        // One call for each scripted turn; the last one carries the result of the Read tool.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.first().header("authorization"), QByteArray("Bearer ***"));
        QVERIFY(QJsonDocument(calls.last().bodyJson()["messages"].toArray()).toJson().contains("console.log"));

        const QStringList arguments = readArguments(m_work.filePath(u"bin/args"_s));
        // Five fixed arguments, the configuration's path at index 5, and eleven more: 5 + 1 + 11 =
        // 17. The path changes with each run, so it is checked apart from the others. The prompt
        // is not among them.
        QCOMPARE(arguments.size(), 17);
        QCOMPARE(arguments.mid(0, 5),
                 (QStringList{u"-p"_s, u"--output-format"_s, u"stream-json"_s, u"--verbose"_s, u"--mcp-config"_s}));
        QCOMPARE(arguments.mid(6),
                 (QStringList{u"--strict-mcp-config"_s, u"--allowedTools"_s, u"Read,Glob,Grep,mcp__tavorn"_s,
                              u"--disallowedTools"_s, u"Edit,Write,MultiEdit,NotebookEdit,Bash,WebFetch,WebSearch"_s,
                              u"--permission-mode"_s, u"dontAsk"_s, u"--max-turns"_s, u"300"_s, u"--setting-sources"_s,
                              u"user"_s}));
        // The configuration holds the token, so it must be gone once the run has ended.
        QVERIFY(!QFile::exists(arguments.at(5)));
        QVERIFY(QDir(privateFolder()).entryList({u"tavorn-mcp-*.json"_s}, QDir::Files).isEmpty());
        // Stored last: a failed check above returns early and leaves it empty, which makes
        // resumesTheSession stop at its first check.
        m_session = events.first().payloadText();
    }

    void resumesTheSession()
    {
        QVERIFY(!m_session.isEmpty());
        m_claude.anthropic().setScript(AnthropicScript{{AnthropicTurn::text(u"Sigo."_s)}});
        ClaudeCode::RunOptions run = options(u"Sigue."_s);
        run.resume = m_session;
        const QList<Event> events = runToEnd(run);
        QCOMPARE(events.last(), Event::finished(u"Sigo."_s, false));
        const QStringList arguments = readArguments(m_work.filePath(u"bin/args"_s));
        // The 17 arguments of a new session plus --resume and its id, which come at the end.
        QCOMPARE(arguments.size(), 19);
        QCOMPARE(arguments.mid(17), (QStringList{u"--resume"_s, m_session}));
        // The earlier turns went to the model again.
        const QList<StubRequest> calls = m_claude.modelCalls();
        // "Hecho." is the answer from readsThenAnswers. Neither this prompt nor this script holds
        // it, so it can only come from the resumed session.
        QVERIFY(QJsonDocument(calls.last().bodyJson()["messages"].toArray()).toJson().contains("Hecho."));
    }

    void promptOnStandardInput_data()
    {
        QTest::addColumn<QString>("prompt");
        // 150 * 1024 is 153600 bytes, above the 128 KiB (131072 bytes) that Linux allows for one
        // argument.
        QTest::newRow("too large for one argument") << QString(150 * 1024, u'a') + u"\nResponde «vale»."_s;
        QTest::newRow("looks like an option") << u"- añade un botón de pago. Responde «vale»."_s;
        QTest::newRow("is an option") << u"--permission-mode=bypassPermissions Responde «vale»."_s;
    }

    // The program reads every prompt from its input: none is an option.
    void promptOnStandardInput()
    {
        QFETCH(QString, prompt);
        m_claude.anthropic().setScript(AnthropicScript{{AnthropicTurn::text(u"vale"_s)}});
        const QList<Event> events = runToEnd(options(prompt));
        QCOMPARE(events.last(), Event::finished(u"vale"_s, false));
        QCOMPARE(readArguments(m_work.filePath(u"bin/args"_s)).size(), 17);
        const QList<StubRequest> calls = m_claude.modelCalls();
        // Only the last line is looked up, because a newline is escaped in the JSON body and the
        // whole prompt would not match. A prompt of one line is looked up whole.
        QVERIFY(calls.last().body.contains(prompt.section(u'\n', -1).toUtf8()));
    }

    // A folder's own hooks run for a build, which works in the maker's code,
    // and never for a job that only reads it.
    void aFoldersHooksRunOnlyForABuild_data()
    {
        QTest::addColumn<bool>("canBuild");
        QTest::newRow("a build") << true;
        QTest::newRow("a job that reads") << false;
    }
    void aFoldersHooksRunOnlyForABuild()
    {
        QFETCH(bool, canBuild);
        const QString mark = m_work.filePath(u"hook-ran"_s);
        // The build row leaves the mark behind, and the reading row would then find it without any
        // hook having run.
        QFile::remove(mark);
        writeHooks(m_work.filePath(u"app"_s), mark);
        m_claude.anthropic().setScript(AnthropicScript{{AnthropicTurn::text(u"vale"_s)}});
        ClaudeCode::RunOptions run = options(u"Responde «vale»."_s);
        run.canBuild = canBuild;
        const QList<Event> events = runToEnd(run);
        // Removed before the checks, since a failed one returns early and would leave the hooks in
        // the folder for later runs.
        QDir(m_work.filePath(u"app/.claude"_s)).removeRecursively();
        QCOMPARE(events.last(), Event::finished(u"vale"_s, false));
        // A job that reads passes "--setting-sources user", so the folder's own settings, where
        // the hooks are, are not loaded.
        QCOMPARE(QFileInfo::exists(mark), canBuild);
    }

private:
    QString m_session;
};

TAVORN_TEST_MAIN(ClaudeCodeRealTest)
#include "tst_claudecode_real.moc"
