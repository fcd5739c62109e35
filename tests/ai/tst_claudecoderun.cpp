// Claude Code runs against small scripted programs that play the cases the
// real program cannot be made to produce: split and huge lines, several
// results, crashes, hangs, a flood on standard error.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "ai/ClaudeRun.h"
#include "platform/PrivateFile.h"

#include <QJsonArray>
#include <QProcess>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using ClaudeCode::Event;

namespace {

// Runs ClaudeCode::run against shell scripts that stand in for the program, and checks the events,
// the arguments, the environment and the configuration files left in the private folder. A test
// writes its script with program(), starts it through options() and either collects the whole
// stream or steps through it with next(). Scripts leave what they saw as files in m_dir, which the
// test reads once the program has got that far. For the case of a killed app the test starts its
// own binary again, which then runs playTheApp() instead of the tests.
QStringList mcpFilesLeft()
{
    return QDir(privateFolder()).entryList({u"tavorn-mcp-*.json"_s}, QDir::Files);
}

// Flattens the events into one line that a data row can spell out, such as "session(s-1)
// finished(Listo., ok)". Payloads are cut to 60 characters, so an expected text longer than that
// would never match.
QString describe(const QList<Event> &events)
{
    QStringList parts;
    for (const Event &event : events) {
        // Indexed by the numeric value of Event::Case, so the names must stay in the order of that
        // enum, and a new case needs its name here.
        static const char *names[] = {"progress", "finished", "usage", "session", "text"};
        QString part = QString::fromLatin1(names[int(event.type())]) + u"("_s + event.payloadText().left(60);
        if (event.type() == Event::Case::finished)
            part += event.isError() ? u", error"_s : u", ok"_s;
        parts.append(part + u")"_s);
    }
    return parts.join(u" "_s);
}

// A process that plays the app: it runs the program TAVORN_TEST_CHILD names
// in the folder of it and says "running" once the first event came, then
// waits to be killed.
int playTheApp()
{
    const QString path = qEnvironmentVariable("TAVORN_TEST_CHILD");
    ClaudeCode::Stream stream = ClaudeCode::run({.path = path,
                                                 .prompt = u"Construye."_s,
                                                 .folder = QFileInfo(path).path(),
                                                 .mcpURL = u"http://127.0.0.1:9/mcp"_s,
                                                 .token = u"mcp-token"_s,
                                                 .canBuild = true,
                                                 .resume = std::nullopt});
    // Without a first event it exits with 1 and prints nothing, so the parent's wait for "running"
    // fails.
    if (!blockingWait(stream.next()))
        return 1;
    std::fputs("running\n", stdout);
    // Standard output is a pipe here and so is buffered; without the flush the line would stay in
    // this process while the parent waits for it.
    std::fflush(stdout);
    // The event loop keeps the function, and with it the local stream, alive. Returning would
    // destroy the stream and end the program in the orderly way, which is not the case under test.
    return QCoreApplication::exec();
}

// Whether the process is gone or only a zombie no one reaps yet.
bool hasEnded(const QByteArray &pid)
{
    QFile stat(u"/proc/"_s + QString::fromLatin1(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The line reads like "123 (sleep) S 1 ...". The name in brackets may itself hold spaces or
    // brackets, so the search starts from the last one, and + 2 skips the bracket and the space to
    // reach the state letter.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// Scripts echo this between single quotes, so it must hold none. It has no newline of its own;
// echo adds the one that ends the line.
const QByteArray resultLine = "{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"Listo.\"}";

} // namespace

class ClaudeCodeRunTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the private folder during the tests, so that the counts of configuration files see
    // only those the tests made.
    QTemporaryDir m_runtime;

    // Every script goes to the same path, so a call replaces the script before it. Call it only
    // when the previous run is over.
    QString program(const QByteArray &body) { return writeScript(m_dir.filePath(u"claude"_s), body); }

    ClaudeCode::RunOptions options(const QString &path)
    {
        return {.path = path,
                .prompt = u"Documenta el producto."_s,
                .folder = m_dir.path(),
                .mcpURL = u"http://127.0.0.1:9/mcp"_s,
                .token = u"mcp-token"_s,
                .resume = std::nullopt};
    }

private Q_SLOTS:
    void initTestCase() { useOwnRuntimeFolder(m_runtime); }

    void endings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("events");
        // The pause makes the two halves arrive apart. The first half has no newline yet, so it
        // has to be kept until the second completes it.
        QTest::newRow("a line split over two writes is read once") << QByteArray(
            "printf '{\"type\":\"result\",\"is_error\":false,'; sleep 0.3; printf '\"result\":\"ok\"}\\n'")
                                                                   << u"finished(ok, ok)"_s;
        QTest::newRow("two results give two endings")
            << QByteArray("echo '" + resultLine + "'; echo '" + resultLine + "'")
            << u"finished(Listo., ok) finished(Listo., ok)"_s;
        // With no result line the run adds an ending of its own, an error that names the exit
        // code.
        QTest::newRow("no result and exit 3")
            << QByteArray("echo '{\"type\":\"system\",\"subtype\":\"init\",\"session_id\":\"s-1\"}'; exit 3")
            << u"session(s-1) finished(Claude Code se ha parado sin terminar (código 3)., error)"_s;
        // Once a result has come, the way the program dies adds nothing to the events.
        QTest::newRow("killed after its result: no second ending")
            << QByteArray("echo '" + resultLine + "'; kill -9 $$") << u"finished(Listo., ok)"_s;
        // The second result is written by printf without a newline, so it never becomes a complete
        // line and "b" does not show up.
        QTest::newRow("output after the last newline is never read")
            << QByteArray("echo '" + resultLine + "'; printf '{\"type\":\"result\",\"result\":\"b\"}'")
            << u"finished(Listo., ok)"_s;
        // A pipe holds far less than 1 MiB. If nobody emptied standard error, the script would
        // block there and never reach its result.
        QTest::newRow("1 MiB on standard error does not block")
            << QByteArray("head -c 1048576 /dev/zero | tr '\\0' x >&2; echo '" + resultLine + "'")
            << u"finished(Listo., ok)"_s;
    }

    void endings()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, events);
        // The script first reads its input to the end, so it cannot exit while the prompt is still
        // being written to it.
        const QList<Event> got
            = blockingWait(ClaudeCode::collect(ClaudeCode::run(options(program("cat >/dev/null\n" + body)))));
        QCOMPARE(describe(got), events);
        QVERIFY(mcpFilesLeft().isEmpty());
    }

    void hugeLinesAndUsage()
    {
        // A 2 MB answer and a plan-usage line, as the real program may print them.
        const QByteArray usage = "{\"type\":\"rate_limit_event\",\"rate_limit_info\":{\"unifiedWindows\":"
                                 "{\"five_hour\":{\"utilization\":0.42,\"resetsAt\":1767225600}}}}";
        // The two printf calls and the flood between them make up one single line: only the second
        // printf writes a newline.
        const QByteArray body
            = "printf '{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":\"'\n"
              "head -c 2000000 /dev/zero | tr '\\0' a\n"
              "printf '\"}]}}\\n'\necho '"
            + usage + "'\necho '" + resultLine + "'";
        const QList<Event> got = blockingWait(ClaudeCode::collect(ClaudeCode::run(options(program(body)))));
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].type(), Event::Case::text);
        QCOMPARE(got[0].payloadText().size(), 2000000);
        QCOMPARE(got[1].type(), Event::Case::usage);
        // The program reports a fraction and the reading gives whole percent: 0.42 becomes 42.
        QCOMPARE(got[1].usageReading().fiveHour->percent(), 42);
        QCOMPARE(got[1].usageReading().fiveHour->resetsAt, QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC));
        QCOMPARE(got[2].type(), Event::Case::finished);
    }

    void cancelledHang()
    {
        // A configuration left by a crashed run goes at the next start; one
        // that a living run holds stays.
        QFile stale(QDir(privateFolder()).filePath(u"tavorn-mcp-00000000-0000-0000-0000-000000000000.json"_s));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        // Must stay in scope until the end of the test, because the last check expects this file
        // to be the only one left.
        const PrivateFile living = PrivateFile::create(u"tavorn-mcp-living.json"_s, "{}");

        // With exec, sleep takes the place of the shell. The signal then hits the sleeping process
        // itself, and no child is left holding the output open.
        ClaudeCode::Stream stream
            = ClaudeCode::run(options(program("echo '{\"type\":\"system\",\"session_id\":\"s-2\"}'\nexec sleep 30")));
        // Nothing has been awaited yet, so the cleaning has to happen inside run() itself.
        QVERIFY(!stale.exists());
        QVERIFY(QFile::exists(living.path()));
        const std::optional<Event> first = blockingWait(stream.next());
        QVERIFY(first && first->type() == Event::Case::session);
        QCOMPARE(mcpFilesLeft().size(), 2); // this run's and the living one
        stream.cancel();
        // A cancelled run still gets its ending: an error with code 15, the number of SIGTERM.
        // After that next() gives an empty value, which marks the end of the stream.
        const std::optional<Event> last = blockingWait(stream.next());
        QVERIFY(last);
        QCOMPARE(last->payloadText(), u"Claude Code se ha parado sin terminar (código 15)."_s);
        QVERIFY(last->isError());
        QVERIFY(!blockingWait(stream.next()));
        QCOMPARE(mcpFilesLeft(), QStringList{u"tavorn-mcp-living.json"_s});
    }

    void droppedStreamEndsTheProgram()
    {
        const QString marker = m_dir.filePath(u"still-running"_s);
        {
            ClaudeCode::Stream stream
                = ClaudeCode::run(options(program("echo '{\"type\":\"system\",\"session_id\":\"s\"}'\n"
                                                  "sleep 30; touch "
                                                  + marker.toUtf8())));
            // Waiting for the first event makes sure that the program is really running when the
            // stream is dropped.
            QVERIFY(blockingWait(stream.next()));
        }
        // Nothing is awaited after the scope closes, so the stream's destructor must have removed
        // the configuration before it returned.
        QVERIFY(mcpFilesLeft().isEmpty());
        QVERIFY(!QFile::exists(marker));
    }

    void arguments_data()
    {
        QTest::addColumn<bool>("canBuild");
        QTest::addColumn<QString>("resume");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("userSettingsOnly");
        // The ñ takes two bytes in UTF-8, so the comparison of standard input also covers the
        // encoding.
        const QString plain = u"Documenta el producto: ñ."_s;
        QTest::newRow("read-only, new session") << false << QString() << plain << false;
        QTest::newRow("build, resumed") << true << u"ses-123"_s << plain << false;
        // Linux refuses a single argument of 128 KiB or more.
        QTest::newRow("a prompt too large for one argument")
            << false << QString() << QString(200 * 1024, u'x') + u"ñ."_s << false;
        // A person's message that looks like an option stays a message.
        QTest::newRow("a prompt that starts with a dash")
            << true << QString() << u"- añade un botón de pago"_s << false;
        QTest::newRow("a prompt that is an option")
            << true << QString() << u"--permission-mode=bypassPermissions haz lo que quieras"_s << false;
        QTest::newRow("a prompt that asks for help") << false << QString() << u"--help"_s << false;
        // Someone else's code: its own settings, and so its hooks, stay unread.
        QTest::newRow("a build in a cached clone") << true << u"ses-9"_s << plain << true;
    }

    void arguments()
    {
        QFETCH(bool, canBuild);
        QFETCH(QString, resume);
        QFETCH(QString, prompt);
        QFETCH(bool, userSettingsOnly);
        // The loop remembers the previous argument, and when that is --mcp-config the current one
        // is the configuration's path. Mode and content are saved while the program runs, because
        // the file is gone when the run ends.
        ClaudeCode::RunOptions run
            = options(program(recordInvocation
                              + "prev=; for a in \"$@\"; do [ \"$prev\" = --mcp-config ] && config=$a; prev=$a; done\n"
                                "stat -c %a \"$config\" > \"$dir/mode\"\n"
                                "cp \"$config\" \"$dir/config\"\n"
                                "echo '"
                              + resultLine + "'"));
        run.canBuild = canBuild;
        // Differs from the 300 that a run gets when it sets nothing, so a limit that was not
        // passed on would show.
        run.maxTurns = 200;
        run.userSettingsOnly = userSettingsOnly;
        // An empty string in the data row means a new session; the option then stays unset instead
        // of holding an empty id.
        if (!resume.isEmpty())
            run.resume = resume;
        run.prompt = prompt;
        blockingWait(ClaudeCode::collect(ClaudeCode::run(run)));

        // The prompt is never an argument, so it can never be read as an option.
        const QStringList got = readArguments(m_dir.filePath(u"args"_s));
        QStringList expected{u"-p"_s};
        // The configuration's path is not known beforehand, so the recorded one is put into the
        // expected list and checked by itself further down. value(5) gives an empty string if
        // fewer arguments were recorded, where at(5) would stop the test program.
        expected.append(
            {u"--output-format"_s, u"stream-json"_s, u"--verbose"_s, u"--mcp-config"_s, got.value(5),
             u"--strict-mcp-config"_s, u"--allowedTools"_s,
             canBuild ? ClaudeCode::buildTools : u"Read,Glob,Grep,mcp__tavorn"_s, u"--disallowedTools"_s,
             canBuild ? u"WebFetch,WebSearch"_s : u"Edit,Write,MultiEdit,NotebookEdit,Bash,WebFetch,WebSearch"_s,
             u"--permission-mode"_s, u"dontAsk"_s, u"--max-turns"_s, u"200"_s});
        // A read-only job reads the user's settings only, wherever it runs.
        const bool userSettings = userSettingsOnly || !canBuild;
        if (userSettings)
            expected.append({u"--setting-sources"_s, u"user"_s});
        if (!resume.isEmpty())
            expected.append({u"--resume"_s, resume});
        QCOMPARE(got, expected);
        // 15 arguments are always there, and --resume and --setting-sources add two each. A new
        // build has 15, a resumed build in a cached clone 15 + 2 + 2 = 19.
        QCOMPARE(got.size(), 15 + (resume.isEmpty() ? 0 : 2) + (userSettings ? 2 : 0));

        QFile input(m_dir.filePath(u"stdin"_s));
        QVERIFY(input.open(QIODevice::ReadOnly));
        QCOMPARE(input.readAll(), prompt.toUtf8());

        // The configuration: private, named after a new UUID, one server with the bearer token.
        const QFileInfo config(got.value(5));
        // Groups of 8, 4, 4, 4 and 12 hexadecimal digits, in upper case only; the {3} covers the
        // three middle groups.
        QVERIFY(QRegularExpression(u"^tavorn-mcp-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$"_s)
                    .match(config.fileName())
                    .hasMatch());
        QCOMPARE(config.path(), privateFolder());
        // In Qt's flags the last two hexadecimal digits are the rights of the group and of others,
        // so the mask demands that neither has any.
        QCOMPARE(QFileInfo(privateFolder()).permissions() & 0x0077, QFileDevice::Permissions());
        QFile mode(m_dir.filePath(u"mode"_s));
        QVERIFY(mode.open(QIODevice::ReadOnly));
        // stat prints the mode in octal: 600 lets the owner read and write and gives nobody else
        // anything.
        QCOMPARE(mode.readAll().trimmed(), QByteArray("600"));
        QFile copy(m_dir.filePath(u"config"_s));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QJsonObject server = QJsonDocument::fromJson(copy.readAll())["mcpServers"]["tavorn"].toObject();
        // The whole object is compared, so an extra key would fail as well as a missing one.
        QCOMPARE(server,
                 (QJsonObject{{u"type"_s, u"http"_s},
                              {u"url"_s, u"http://127.0.0.1:9/mcp"_s},
                              {u"headers"_s, QJsonObject{{u"Authorization"_s, u"Bearer mcp-token"_s}}}}));
        QVERIFY(!config.exists());
    }

    void environment()
    {
        // Kept to be put back below: the scripts of the other tests find cat, head and sleep
        // through it.
        const QByteArray path = qgetenv("PATH");
        qputenv("ANTHROPIC_API_KEY", "sk-secret");
        qputenv("PATH", "/inherited/bin");
        const QProcessEnvironment environment = ClaudeCode::runEnvironment(u"/opt/claude/bin/claude"_s);
        // The environment is restored before the first check, because a failed check returns at
        // once and would leave the changed values to the tests that follow.
        qunsetenv("ANTHROPIC_API_KEY");
        qputenv("PATH", path);
        // The key is set in the app's own environment, yet it must not be handed on to the
        // program.
        QVERIFY(!environment.contains(u"ANTHROPIC_API_KEY"_s));
        // The program's own folder comes first, then a fixed list, and the inherited value last.
        QCOMPARE(environment.value(u"PATH"_s),
                 u"/opt/claude/bin:/home/linuxbrew/.linuxbrew/bin:/usr/local/bin:/usr/bin:/bin:/inherited/bin"_s);
        QCOMPARE(environment.value(u"HOME"_s), QDir::homePath());
    }

    void configurationThatCannotBeWritten()
    {
        // The private folder's place is taken by a file: the run fails before
        // the program starts.
        QTemporaryDir runtime;
        // An ordinary file with the folder's name, so the folder cannot be created in its place.
        QFile blocker(runtime.filePath(u"tavorn"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString marker = m_dir.filePath(u"started"_s);
        ClaudeCode::Stream stream = ClaudeCode::run(options(program("touch " + marker.toUtf8())));
        // Put back before the checks, so that a failure here does not leave the other tests with
        // the blocked folder. The run has already met the obstacle by then.
        useOwnRuntimeFolder(m_runtime);
        // run() itself returns normally; the error comes out of the first next().
        QVERIFY_THROWS_EXCEPTION(Error, blockingWait(stream.next()));
        QVERIFY(!QFile::exists(marker));
    }

    // Killed outright, the app takes its program with it; its next start
    // removes the configuration with the token that the run left.
    void aKilledAppLeavesNoProgramRunning()
    {
        const QString pidFile = m_dir.filePath(u"pid"_s);
        // $$ is the shell's process id, and exec keeps it, so the file names the process that
        // sleeps. The id is written before the event, so it is there once the child says
        // "running".
        const QString path = program("echo $$ > '" + pidFile.toUtf8()
                                     + "'\n"
                                       "echo '{\"type\":\"system\",\"session_id\":\"s\"}'\n"
                                       "exec sleep 60");
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TAVORN_TEST_CHILD"_s, path);
        // Its own temporary home, which a killed process cannot remove, lands in ours.
        environment.insert(u"TMPDIR"_s, m_dir.path());
        app.setProcessEnvironment(environment);
        app.setStandardErrorFile(QProcess::nullDevice());
        // Starts this same test binary; TAVORN_TEST_CHILD makes it play the app.
        app.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(app.waitForReadyRead(20000));
        QCOMPARE(app.readLine(), QByteArray("running\n"));
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pid = file.readAll().trimmed();
        QVERIFY(!hasEnded(pid));
        // The child inherits the runtime folder, so its configuration shows up in this list.
        QCOMPARE(mcpFilesLeft().size(), 1);

        // kill() sends SIGKILL, so no destructor in the child gets to stop the program or delete
        // the file.
        app.kill();
        QVERIFY(app.waitForFinished(5000));
        // Polled, because the program may end a moment after the app. A zombie counts as ended,
        // since reaping it is up to whichever process inherited it.
        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(pid), 5000);
        // The file is still there after the kill; it takes the next call, made while its owner is
        // dead, to remove it.
        QCOMPARE(mcpFilesLeft().size(), 1);
        ClaudeCode::removeLeftoverConfigurations();
        QVERIFY(mcpFilesLeft().isEmpty());
    }

    void programThatCannotStart()
    {
        // A missing program does not make run() throw either: the error waits in the stream until
        // next() is called.
        ClaudeCode::Stream stream = ClaudeCode::run(options(m_dir.filePath(u"no-such-claude"_s)));
        try {
            blockingWait(stream.next());
            QFAIL("the stream should have thrown");
        } catch (const Error &error) {
            QCOMPARE(error.message(),
                     u"No se ha podido iniciar %1: no existe."_s.arg(m_dir.filePath(u"no-such-claude"_s)));
        }
        // A failed start must not leave a file with the token behind.
        QVERIFY(mcpFilesLeft().isEmpty());
    }
};

TAVORN_TEST_MAIN_WITH_CHILD(ClaudeCodeRunTest, playTheApp)
#include "tst_claudecoderun.moc"
