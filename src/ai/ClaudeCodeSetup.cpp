/*
 * Finds the Claude Code program on this computer, installs it, signs it in and reports its state,
 * by running other programs and reading their exit codes and output. Programs whose result matters
 * go through capture(), which suspends the caller until they end; terminal windows start detached
 * instead. status() and install() both rest on locate(), which tries known paths before it asks
 * the user's shell. login() runs the program's own command first and falls back to a script in a
 * terminal. Nothing found is remembered between calls, so a fresh install shows up at the next
 * one.
 */
#include "ai/ClaudeCodeSetup.h"

#include "ai/ClaudeRun.h"
#include "backend/Configuration.h"
#include "backend/TestBuild.h"
#include "platform/Json.h"
#include "platform/PrivateFile.h"
#include "platform/ProcessStart.h"
#include "platform/Text.h"
#include "platform/Uuid.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>
#include <QVersionNumber>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tavorn::ClaudeCode {

namespace {

const QString defaultInstallHost = u"claude.ai"_s;

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool namesThisMachine(const QString &host)
{
    static const QRegularExpression loopback(u"^(localhost|127(\\.\\d{1,3}){3}|\\[::1\\])(:\\d+)?$"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    return loopback.match(host).hasMatch();
}

// Accepts a bare host with an optional port. A slash, a space or an "@" fails, so the text cannot
// add a path or a user name to the URL built from it. Empty text fails too, which is how an unset
// host reaches the default.
bool isHostText(const QString &host)
{
    static const QRegularExpression shape(u"^[A-Za-z0-9.\\-]+(:\\d{1,5})?$|^\\[::1\\](:\\d{1,5})?$"_s);
    return shape.match(host).hasMatch();
}

// The folder where nvm keeps one folder per installed Node version.
QString nvmVersions()
{
    return qEnvironmentVariable("NVM_DIR", QDir::home().filePath(u".nvm"_s)) + u"/versions/node"_s;
}

// npm's global prefix for this user, when one is set: the environment's
// NPM_CONFIG_PREFIX, else a "prefix" line of ~/.npmrc ("~/" meaning the home
// folder).
std::optional<QString> npmPrefix()
{
    QString prefix = qEnvironmentVariable("NPM_CONFIG_PREFIX");
    if (prefix.isEmpty()) {
        QFile npmrc(QDir::home().filePath(u".npmrc"_s));
        // A missing file has size 0 and is turned away by open(); the size limit keeps a huge file
        // from being read into memory.
        if (npmrc.size() < 64 * 1024 && npmrc.open(QIODevice::ReadOnly)) {
            static const QRegularExpression line(u"^\\s*prefix\\s*=\\s*(.+?)\\s*$"_s,
                                                 QRegularExpression::MultilineOption);
            const QRegularExpressionMatch match = line.match(QString::fromUtf8(npmrc.readAll()));
            if (match.hasMatch())
                prefix = match.captured(1);
        }
    }
    // No shell expands "~" here, so "~/.npm-global" has to be turned into a full path by hand.
    if (prefix.startsWith(u"~/"_s))
        prefix = QDir::home().filePath(prefix.mid(2));
    // Covers both an unset prefix and a relative one, which would depend on the current folder.
    if (!prefix.startsWith(u'/'))
        return std::nullopt;
    return prefix;
}

// The last line of `$SHELL <mode> 'command -v claude'`, when it is an
// absolute path to a program.
QCoro::Task<std::optional<QString>> askShell(QString mode, std::chrono::milliseconds limit)
{
    const QString shell = qEnvironmentVariable("SHELL", u"/bin/sh"_s);
    Captured answer;
    try {
        const QStringList arguments{mode, u"command -v claude"_s};
        answer = co_await capture(shell, arguments, limit);
    } catch (const ProcessStartError &) {
        co_return std::nullopt;
    }
    // Start-up files may print text of their own before the answer, so only the last line counts.
    // Trimming first removes the final newline, which would otherwise make that line empty. An
    // alias or function description does not start with "/" and is refused below.
    const QString last = Text::trimWhitespace(answer.text).split(u'\n').last();
    if (last.startsWith(u'/') && isExecutableFile(last))
        co_return last;
    co_return std::nullopt;
}

} // namespace

QStringList Setup::standardInstallLocations()
{
    const QString home = QDir::homePath();
    return {
        home + u"/.local/bin/claude"_s, home + u"/.claude/local/claude"_s,   u"/home/linuxbrew/.linuxbrew/bin/claude"_s,
        u"/usr/local/bin/claude"_s,     home + u"/.npm-global/bin/claude"_s, home + u"/.bun/bin/claude"_s,
        home + u"/.volta/bin/claude"_s};
}

QString Setup::defaultInstallScriptURL()
{
    return installScriptURL(Configuration::main(), TestBuild::isActive());
}

QString installScriptURL(const Configuration &configuration, bool testBuild)
{
    QString host = configuration.string(Configuration::claudeInstallHostKey).value_or(QString()).trimmed();
    if (!isHostText(host) || (!testBuild && namesThisMachine(host)))
        host = defaultInstallHost;
    return u"https://"_s + host + u"/install.sh"_s;
}

// The parameters are taken by value because the coroutine still needs them after it suspends, when
// a caller's temporaries may be gone.
QCoro::Task<Captured> capture(QString program, QStringList arguments, std::chrono::milliseconds timeout,
                              QString workingFolder, CancellationToken stop)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(childEnvironment());
    // A program that asks for input reads end of file at once instead of waiting for an answer
    // nobody can give.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    co_await startProcess(*process, program, arguments);
    // A short program may already have ended during the start. Its finished signal would then be
    // past, and waiting for it would never return.
    if (process->state() != QProcess::NotRunning) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, process.get(), &QProcess::terminate);
        limit.start(timeout);
        // Cancelling and timing out both only ask the program to end. The wait below still runs
        // until it has, so the exit code and the partial output can be read.
        stop.onCancel(process.get(), [running = process.get()] { running->terminate(); });
        auto finished = qCoro(process.get(), &QProcess::finished);
        co_await finished;
    }
    Captured captured;
    captured.code = process->exitCode();
    captured.text = QString::fromUtf8(process->readAllStandardOutput());
    co_return captured;
}

QStringList nodeInstallLocations()
{
    QStringList locations;
    QDir versions(nvmVersions());
    // A missing nvm folder gives an empty list, so no special case is needed.
    QStringList installed = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // nvm names them "v20.11.0".
    const auto number = [](const QString &version) { return QVersionNumber::fromString(version.mid(1)); };
    // Compares version numbers, not text: as text "v9.0.0" would come before "v20.11.0", and
    // locate() would pick the older install.
    std::sort(installed.begin(), installed.end(),
              [&number](const QString &a, const QString &b) { return number(a) > number(b); });
    for (const QString &version : std::as_const(installed))
        locations.append(versions.filePath(version + u"/bin/claude"_s));
    if (const std::optional<QString> prefix = npmPrefix())
        locations.append(*prefix + u"/bin/claude"_s);
    return locations;
}

// Checking files is quick and starts no process, so it comes first. The shell is asked only when
// that fails, and each mode gets its own locateLimit: with the default of 10 s, two silent shells
// can take about 20 s.
QCoro::Task<std::optional<QString>> locate(Setup setup)
{
    const QStringList locations = setup.installLocations + nodeInstallLocations();
    for (const QString &location : locations) {
        if (isExecutableFile(location))
            co_return location;
    }
    // A login shell reads the profile; an interactive one also reads the
    // shell's rc file, where npm's and nvm's installers put their PATH.
    const QStringList modes{u"-lc"_s, u"-ic"_s};
    for (const QString &mode : modes) {
        if (std::optional<QString> found = co_await askShell(mode, setup.locateLimit))
            co_return found;
    }
    co_return std::nullopt;
}

QStringList searchedFolders(const Setup &setup)
{
    const QString home = QDir::homePath();
    QStringList folders;
    const auto add = [&](const QString &program) {
        QString folder = QFileInfo(program).path();
        // The slash in the test keeps a sibling such as "/home/ab" from being shortened when the
        // home folder is "/home/a".
        if (folder == home || folder.startsWith(home + u'/'))
            folder = u"~"_s + folder.mid(home.size());
        // Different sources can name one folder, for example an npm prefix of "~/.npm-global" and
        // the standard location there; it is listed once.
        if (!folders.contains(folder))
            folders.append(folder);
    };
    for (const QString &location : setup.installLocations)
        add(location);
    // add() keeps only the parent folder, so a made-up file name makes it list the nvm folder
    // itself, not one entry per version.
    add(nvmVersions() + u"/claude"_s);
    if (const std::optional<QString> prefix = npmPrefix())
        add(*prefix + u"/bin/claude"_s);
    return folders;
}

QCoro::Task<Status> status(Setup setup)
{
    Status status;
    status.path = co_await locate(setup);
    if (!status.path)
        co_return status;
    // A failed version run leaves the version empty and does not stop the sign-in check, which is
    // a separate run.
    try {
        const QStringList arguments{u"--version"_s};
        const Captured version = co_await capture(*status.path, arguments, setup.versionLimit);
        status.version = Text::trimWhitespace(version.text);
    } catch (const ProcessStartError &) { }
    try {
        const QStringList arguments{u"auth"_s, u"status"_s};
        const Captured signIn = co_await capture(*status.path, arguments, setup.authStatusLimit);
        // The exit code decides first. Output that is not a JSON object leaves that answer
        // standing, but an authMethod of "none" overrides even an exit code of 0.
        status.loggedIn = signIn.code == 0;
        const QJsonDocument document = QJsonDocument::fromJson(signIn.text.toUtf8());
        if (document.isObject()) {
            const QJsonObject object = document.object();
            if (object.value(u"authMethod"_s).isString())
                status.authMethod = object.value(u"authMethod"_s).toString();
            if (object.value(u"email"_s).isString())
                status.email = object.value(u"email"_s).toString();
            if (status.authMethod == u"none"_s)
                status.loggedIn = false;
        }
    } catch (const ProcessStartError &) {
        status.loggedIn = false;
    }
    co_return status;
}

QCoro::Task<bool> install(Setup setup)
{
    // The pattern has to keep matching the name built below, or leftover scripts would stay
    // behind.
    PrivateFile::removeStale(u"tavorn-instalar-claude-*.sh"_s);
    std::optional<PrivateFile> script;
    try {
        script = PrivateFile::create(u"tavorn-instalar-claude-"_s + Uuid::upper(QUuid::createUuid()) + u".sh"_s, {});
        // The script is saved whole before bash sees it, so a broken connection cannot run half of
        // it. "-f" turns an HTTP error into a failing exit code, which keeps an error page from
        // being run as a script.
        const QStringList download{u"--proto"_s, u"=https"_s,    u"--tlsv1.2"_s,     u"-fsSL"_s,
                                   u"-o"_s,      script->path(), setup.installScript};
        if ((co_await capture(u"curl"_s, download, setup.installLimit)).code != 0)
            co_return false;
        const QStringList run{script->path()};
        if ((co_await capture(u"/bin/bash"_s, run, setup.installLimit)).code != 0)
            co_return false;
    } catch (const Error &) {
        co_return false;
    }
    script.reset();
    // A successful exit of the script is not enough: the program must also be somewhere locate()
    // looks.
    co_return (co_await locate(setup)).has_value();
}

QCoro::Task<void> login(QString path, Setup setup)
{
    bool signedIn = false;
    try {
        const QStringList arguments{u"auth"_s, u"login"_s};
        signedIn = (co_await capture(path, arguments, setup.loginLimit)).code == 0;
    } catch (const ProcessStartError &) { }
    // A refused sign-in, a time-out and a failed start all end here.
    if (!signedIn)
        openTerminalLogin(path, setup);
}

// The path is quoted because it may hold spaces or quotes that the shell would otherwise
// interpret.
QByteArray loginScript(const QString &path)
{
    return "#!/bin/sh\n"
           "clear\n"
           "echo 'Entra con tu cuenta de Claude. Cuando acabes, vuelve a Tavorn.'\n"
        + Text::shellQuoted(path).toUtf8() + "\n";
}

bool openScriptInTerminal(const QString &name, const QByteArray &script, const TerminalOpener &openTerminal)
{
    QString scriptPath;
    try {
        // A new file each time: an earlier script is replaced, never written through.
        QFile::remove(QDir(privateFolder()).filePath(name));
        // The terminal executes the file by its path, hence the mode 0700, and it may do so after
        // this function has returned, so the file must outlast it.
        scriptPath = PrivateFile::create(name, script, 0700).keep();
    } catch (const Error &) {
        return false;
    }
    return openTerminal(scriptPath);
}

bool openTerminalLogin(const QString &path, const Setup &setup)
{
    return openScriptInTerminal(loginScriptName, loginScript(path), setup.openTerminal);
}

// True means that a terminal program was launched, not that the script ran or succeeded. The
// argument before the path differs because gnome-terminal takes its command after "--".
bool openInTerminal(const QString &scriptPath)
{
    const std::pair<QString, QStringList> terminals[] = {
        {u"x-terminal-emulator"_s, {u"-e"_s, scriptPath}},
        {u"gnome-terminal"_s, {u"--"_s, scriptPath}},
        {u"konsole"_s, {u"-e"_s, scriptPath}},
        {u"xterm"_s, {u"-e"_s, scriptPath}},
    };
    for (const auto &[program, arguments] : terminals) {
        if (QProcess::startDetached(program, arguments))
            return true;
    }
    return false;
}

} // namespace tavorn::ClaudeCode
