// Finding, checking, installing and signing in the local Claude Code program,
// against scripted programs and shells.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "ai/ClaudeCodeSetup.h"
#include "backend/Configuration.h"
#include "platform/PrivateFile.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

// QTest::addColumn and QFETCH need a declared metatype for their column types, and the sign-in
// table below has two columns of this one.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// QDir::home() follows HOME, so a path built here is the one scripts reach as $HOME, such as
// $HOME/paquetes/bin in the .bashrc written below.
QString home(const QString &name)
{
    return QDir::home().filePath(name);
}

// Replaces what the file held. A failed open or a short write stops the whole run, since the
// checks that follow would otherwise run against a fixture that is not there.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// The tests share m_dir, the home folder and the process environment, and nothing resets them in
// between: SHELL keeps the value of the last useShell() call, and scripts such as "claude" are
// written over at the same path. A new test must set or remove what it depends on itself.
class ClaudeSetupTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A member rather than a local of initTestCase(), because QTemporaryDir deletes its folder
    // when destroyed and the tests run after that slot has returned.
    QTemporaryDir m_runtime;

    // Names no install locations, so a Claude Code really installed on this machine is not picked
    // up through that list. Tests that need candidates put their own in afterwards.
    ClaudeCode::Setup quickSetup()
    {
        ClaudeCode::Setup setup;
        setup.installLocations = {};
        setup.locateLimit = setup.versionLimit = setup.authStatusLimit = setup.loginLimit = 5s;
        return setup;
    }

    // The answer is the body of a script that SHELL then names, so it decides what the user's
    // shell prints and how it exits. Child processes inherit the variable.
    void useShell(const QByteArray &answer)
    {
        qputenv("SHELL", writeScript(m_dir.filePath(u"shell"_s), answer).toUtf8());
    }

private Q_SLOTS:
    void initTestCase() { useOwnRuntimeFolder(m_runtime); }

    void statusOfScriptedPrograms_data()
    {
        QTest::addColumn<QByteArray>("signIn");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<std::optional<QString>>("authMethod");
        QTest::addColumn<std::optional<QString>>("email");
        // The loggedIn member outweighs the exit code, which alone would mean signed in.
        QTest::newRow("exit 0 with none") << QByteArray(R"(echo '{"loggedIn":false,"authMethod":"none"}'; exit 0)")
                                          << false << std::optional<QString>(u"none"_s) << std::optional<QString>();
        // Without a loggedIn member the exit code decides, so 1 gives false, yet the method and
        // email are still read from the output.
        QTest::newRow("exit 1 with JSON")
            << QByteArray(R"(echo '{"authMethod":"claude.ai","email":"ana@example.com"}'; exit 1)") << false
            << std::optional<QString>(u"claude.ai"_s) << std::optional<QString>(u"ana@example.com"_s);
        // With no JSON to read, exit code 0 is enough to count as signed in, and the method and
        // email stay empty.
        QTest::newRow("exit 0, not JSON")
            << QByteArray("echo 'Signed in'; exit 0") << true << std::optional<QString>() << std::optional<QString>();
    }

    void statusOfScriptedPrograms()
    {
        QFETCH(QByteArray, signIn);
        QFETCH(bool, loggedIn);
        QFETCH(std::optional<QString>, authMethod);
        QFETCH(std::optional<QString>, email);
        // The version run fails and still gives its trimmed output.
        const QString program = writeScript(m_dir.filePath(u"claude"_s),
                                            "case \"$1\" in\n"
                                            "--version) printf '  9.9 (Claude Code)\\n\\n'; exit 1;;\n"
                                            "auth) "
                                                + signIn
                                                + ";;\n"
                                                  "esac");
        ClaudeCode::Setup setup = quickSetup();
        // The first path does not exist and must be passed over without ending the search.
        setup.installLocations = {m_dir.filePath(u"missing"_s), program};
        const ClaudeCode::Status status = blockingWait(ClaudeCode::status(setup));
        QCOMPARE(status, (ClaudeCode::Status{program, u"9.9 (Claude Code)"_s, loggedIn, authMethod, email}));
    }

    void statusWithoutProgram()
    {
        useShell("echo 'claude not found'; exit 1");
        // Having no program is an ordinary result: a default Status, with no part of it filled
        // from the shell's message.
        QCOMPARE(blockingWait(ClaudeCode::status(quickSetup())), ClaudeCode::Status());
    }

    void locateThroughLoginShell_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("found");
        // Start-up files may print before the answer, so the path has to be picked out of the
        // output instead of taking the output whole.
        QTest::newRow("a greeting before the path") << QByteArray("echo '¡Buenos días!'; echo \"$CLAUDE\"") << true;
        QTest::newRow("an alias line") << QByteArray("echo 'claude: aliased to npx claude'") << false;
        QTest::newRow("a path that is no program") << QByteArray("echo \"$NOT_A_PROGRAM\"") << false;
    }

    void locateThroughLoginShell()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, found);
        const QString program = writeScript(m_dir.filePath(u"claude"_s), "exit 0");
        qputenv("CLAUDE", program.toUtf8());
        QFile text(m_dir.filePath(u"notes.txt"_s));
        // Opening for writing creates the file without execute permission, which makes it a path
        // that exists but is no program.
        QVERIFY(text.open(QIODevice::WriteOnly));
        qputenv("NOT_A_PROGRAM", text.fileName().toUtf8());
        // The script answers to -lc 'command -v claude' and exits 9 otherwise, so a change in how
        // the login shell is asked makes the row that expects a path fail.
        useShell("[ \"$1\" = -lc ] && [ \"$2\" = 'command -v claude' ] || exit 9\n" + answer);
        QCOMPARE(blockingWait(ClaudeCode::locate(quickSetup())), found ? std::optional(program) : std::nullopt);
    }

    // A PATH that only ~/.bashrc sets (npm's prefix, nvm) is seen by an
    // interactive shell, not by a login one.
    void locateThroughThePathOfTheUsersShell()
    {
        // A real bash is needed because the outcome rests on which start-up files bash itself
        // reads in each mode.
        const QString bash = QStandardPaths::findExecutable(u"bash"_s);
        QVERIFY(!bash.isEmpty());
        qputenv("SHELL", bash.toUtf8());
        QDir().mkpath(home(u"paquetes/bin"_s));
        const QString program = writeScript(home(u"paquetes/bin/claude"_s), "exit 0");
        QFile::remove(home(u".bashrc"_s));
        // The program is already on disk at this point, so finding nothing here shows that the
        // later success comes from the PATH line and not from the folder.
        QCOMPARE(blockingWait(ClaudeCode::locate(quickSetup())), std::nullopt);

        writeFile(home(u".bashrc"_s), "export PATH=\"$HOME/paquetes/bin:$PATH\"\n");
        QCOMPARE(blockingWait(ClaudeCode::locate(quickSetup())), std::optional(program));
        QFile::remove(home(u".bashrc"_s));
    }

    // Where npm and nvm install for this user, looked at on every call.
    void locateWhereNodeInstalls_data()
    {
        QTest::addColumn<QString>("npmrc");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QString>("found");
        // Sorted as text, v9.11.2 comes after v20.11.0. The row passes when the numbers are
        // compared, 20 against 9.
        QTest::newRow("the newest nvm version")
            << QString()
            << QStringList{u".nvm/versions/node/v9.11.2/bin/claude"_s, u".nvm/versions/node/v20.11.0/bin/claude"_s}
            << u".nvm/versions/node/v20.11.0/bin/claude"_s;
        // The key is found after an unrelated line, the spaces around the equals sign are dropped,
        // and ~/ stands for the home folder.
        QTest::newRow("npm's prefix in .npmrc")
            << u"color=false\nprefix = ~/.paquetes-npm\n"_s << QStringList{u".paquetes-npm/bin/claude"_s}
            << u".paquetes-npm/bin/claude"_s;
        // The program does exist under home at paquetes/bin, so a relative prefix resolved against
        // the home folder would wrongly find it.
        QTest::newRow("a relative prefix is no place")
            << u"prefix=paquetes\n"_s << QStringList{u"paquetes/bin/claude"_s} << QString();
    }

    void locateWhereNodeInstalls()
    {
        QFETCH(QString, npmrc);
        QFETCH(QStringList, programs);
        QFETCH(QString, found);
        // A failing shell leaves the npm and nvm folders as the way to a result.
        useShell("exit 1");
        const QDir home = QDir::home();
        // The rows share one home folder, and the test above leaves paquetes/bin/claude behind, so
        // programs from earlier runs are cleared first.
        for (const QString &folder : {u".nvm"_s, u".paquetes-npm"_s, u"paquetes"_s})
            QDir(home.filePath(folder)).removeRecursively();
        QFile::remove(home.filePath(u".npmrc"_s));
        // A row with a null npmrc runs with no such file at all, which differs from an empty one.
        if (!npmrc.isEmpty())
            writeFile(home.filePath(u".npmrc"_s), npmrc.toUtf8());
        for (const QString &program : std::as_const(programs)) {
            QDir().mkpath(QFileInfo(home.filePath(program)).path());
            writeScript(home.filePath(program), "exit 0");
        }
        const std::optional<QString> expected = found.isEmpty() ? std::nullopt : std::optional(home.filePath(found));
        QCOMPARE(blockingWait(ClaudeCode::locate(quickSetup())), expected);
    }

    void firstInstallLocationWins()
    {
        const QString first = writeScript(m_dir.filePath(u"first"_s), "exit 0");
        const QString second = writeScript(m_dir.filePath(u"second"_s), "exit 0");
        ClaudeCode::Setup setup = quickSetup();
        // Both existing scripts are executable, so list order alone settles it. Their names also
        // show that a location is the full path of the program, not a folder to search for claude.
        setup.installLocations = {m_dir.filePath(u"missing"_s), first, second};
        QCOMPARE(blockingWait(ClaudeCode::locate(setup)), std::optional(first));
    }

    void captureTimeLimitAndBadBytes()
    {
        // The octal escape prints byte 0xFF, which is never valid UTF-8. With exec, sleep takes
        // over the shell's process, so stopping that one process leaves no child holding the
        // output open.
        const QString slow = writeScript(m_dir.filePath(u"slow"_s), "printf 'parcial \\377'; exec sleep 30");
        const ClaudeCode::Captured captured = blockingWait(ClaudeCode::capture(slow, {}, 300ms));
        // The script would sleep 30 s, so within the 300 ms limit this code comes from being
        // stopped, not from an exit of its own. What was printed before the stop is kept, with the
        // bad byte replaced by U+FFFD.
        QCOMPARE(captured.code, 15);
        QCOMPARE(captured.text, u"parcial \uFFFD"_s);
    }

    void loginFallsBackToTerminal()
    {
        const QString folder = m_dir.filePath(u"it's here"_s);
        QDir().mkpath(folder);
        // Fails when called with "auth login", which forces the terminal route, and prints
        // "started" when run without arguments, as the terminal script does.
        const QString program
            = writeScript(folder + u"/claude"_s, "[ \"$1 $2\" = 'auth login' ] && exit 1; echo started");
        QStringList opened;
        ClaudeCode::Setup setup = quickSetup();
        // Records the path instead of opening a window. The lambda holds a reference to the list,
        // so the list must outlive the calls that use this setup.
        setup.openTerminal = [&opened](const QString &script) {
            opened.append(script);
            return true;
        };
        blockingWait(ClaudeCode::login(program, setup));
        // The second call meets the file left by the first. The content check below then shows
        // that it is rewritten, not appended to.
        blockingWait(ClaudeCode::login(program, setup));
        const QString script = QDir(privateFolder()).filePath(u"tavorn-entrar-claude.command"_s);
        QCOMPARE(opened, QStringList({script, script}));
        QFile file(script);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Inside single quotes the apostrophe becomes '\'' (close, escaped quote, reopen), so the
        // folder it's here stays one word for the shell.
        QCOMPARE(file.readAll(),
                 "#!/bin/sh\nclear\necho 'Entra con tu cuenta de Claude. Cuando acabes, vuelve a Tavorn.'\n'"
                     + m_dir.path().toUtf8() + "/it'\\''s here/claude'\n");
        // The mask keeps the read, write and execute bits of owner, user, group and others, so a
        // single bit granted to group or others fails the comparison.
        QCOMPARE(file.permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser | QFileDevice::ExeUser);

        // The quoted path starts the program itself.
        QProcess shell;
        // Runs just the last line of the script, leaving out clear and the greeting, so the output
        // is the program's own.
        shell.start(u"/bin/sh"_s, {u"-c"_s, u"tail -n 1 '%1' | sh"_s.arg(script)});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("started"));

        // A program that signs in well opens nothing.
        opened.clear();
        blockingWait(ClaudeCode::login(writeScript(m_dir.filePath(u"good"_s), "exit 0"), setup));
        QVERIFY(opened.isEmpty());
    }

    void install_data()
    {
        QTest::addColumn<int>("curlExit");
        QTest::addColumn<bool>("installed");
        QTest::newRow("downloaded and run") << 0 << true;
        // The scripted curl writes its file in this row too, so it is the exit code that must keep
        // the script from running.
        QTest::newRow("download failed: nothing runs") << 22 << false;
    }

    void install()
    {
        QFETCH(int, curlExit);
        QFETCH(bool, installed);
        // A curl that checks it was asked for https only, and "downloads" a
        // script that installs the program into ~/.local/bin.
        const QString bin = m_dir.filePath(u"bin"_s);
        QDir().mkpath(bin);
        // Saves its arguments, finds the file named after -o, and writes the install script there.
        // Backslashes pass through three layers: four in the C++ source become two for curl's
        // printf, one in the install script, and a newline once that script's own printf runs.
        // $HOME sits in single quotes, so it is expanded by the install script and not by curl.
        writeScript(
            bin + u"/curl"_s,
            recordInvocation
                + "out=; prev=; for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                  "printf 'mkdir -p \"$HOME/.local/bin\"\\nprintf \"#!/bin/sh\\\\n\" > \"$HOME/.local/bin/claude\"\\n"
                  "chmod +x \"$HOME/.local/bin/claude\"\\n' > \"$out\"\n"
                  "exit "
                + QByteArray::number(curlExit));
        const QByteArray path = qgetenv("PATH");
        // The scripted curl comes first and shadows the real one, while the old entries stay so
        // that sh, mkdir and chmod are still found.
        qputenv("PATH", bin.toUtf8() + ":" + path);
        // The first row installs the program for real in this home folder; left there, it would
        // spoil the check of the failed download.
        QFile::remove(QDir::home().filePath(u".local/bin/claude"_s));
        ClaudeCode::Setup setup = quickSetup();
        setup.installLocations = ClaudeCode::Setup::standardInstallLocations();
        setup.installScript = u"https://claude.example/install.sh"_s;
        const bool result = blockingWait(ClaudeCode::install(setup));
        // Restored before the first check, because a failing QCOMPARE returns at once and would
        // leave the scripted curl in PATH for later tests.
        qputenv("PATH", path);

        QCOMPARE(result, installed);
        QCOMPARE(QFile::exists(QDir::home().filePath(u".local/bin/claude"_s)), installed);
        const QStringList arguments = readArguments(bin + u"/args"_s);
        QCOMPARE(arguments.mid(0, 4), (QStringList{u"--proto"_s, u"=https"_s, u"--tlsv1.2"_s, u"-fsSL"_s}));
        QCOMPARE(arguments.last(), u"https://claude.example/install.sh"_s);
        // Index 5 is the download target, right after the four flags checked above and -o. It lies
        // directly in the private folder.
        QCOMPARE(QFileInfo(arguments.value(5)).path(), privateFolder());
        // The downloaded script is gone afterwards in both rows, whether it ran or not.
        QVERIFY(!QFile::exists(arguments.value(5)));
    }

    void installHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("testBuild");
        QTest::addColumn<QString>("url");
        QTest::newRow("unset") << QString() << false << u"https://claude.ai/install.sh"_s;
        QTest::newRow("another host") << u"downloads.example.com"_s << false
                                      << u"https://downloads.example.com/install.sh"_s;
        QTest::newRow("loopback in a test build")
            << u"127.0.0.1:8443"_s << true << u"https://127.0.0.1:8443/install.sh"_s;
        // The same kind of host is accepted in the row above; with testBuild false it gives way to
        // the default address, without an error.
        QTest::newRow("loopback in a release build")
            << u"localhost:8443"_s << false << u"https://claude.ai/install.sh"_s;
        QTest::newRow("not a host") << u"evil.example/x?y"_s << true << u"https://claude.ai/install.sh"_s;
    }

    void installHost()
    {
        QFETCH(QString, host);
        QFETCH(bool, testBuild);
        QFETCH(QString, url);
        QJsonObject values;
        // Null, not empty, marks the row where the key is left out of the configuration
        // altogether.
        if (!host.isNull())
            values.insert(Configuration::claudeInstallHostKey, host);
        QCOMPARE(ClaudeCode::installScriptURL(Configuration(values), testBuild), url);
    }
};

TAVORN_TEST_MAIN(ClaudeSetupTest)
#include "tst_claudesetup.moc"
