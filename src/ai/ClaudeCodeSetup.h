#pragma once

#include "platform/CancellationToken.h"

#include "ai/ClaudeCodeStatus.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;
class Configuration;
} // namespace tavorn

namespace tavorn::ClaudeCode {

using namespace std::chrono_literals;

// Opens the sign-in script in a terminal window; false when none started.
using TerminalOpener = std::function<bool(const QString &scriptPath)>;

// Tries x-terminal-emulator, gnome-terminal, konsole and xterm in turn.
bool openInTerminal(const QString &scriptPath);

// Writes `script` as `name` in the private folder (mode 0700, replacing an
// earlier one, never writing through it) and opens it in a terminal; false
// when it could not be written or no terminal started.
bool openScriptInTerminal(const QString &name, const QByteArray &script, const TerminalOpener &openTerminal);

// "https://<host>/install.sh" with the configured host ("claude.ai" when
// none is set, or when a release build names this machine).
QString installScriptURL(const Configuration &configuration, bool testBuild);

// What the set-up operations look at and how long they wait; tests shorten
// the limits and replace the terminal and the install locations.
struct Setup
{
    std::chrono::milliseconds locateLimit = 10s;
    std::chrono::milliseconds versionLimit = 15s;
    std::chrono::milliseconds authStatusLimit = 20s;
    std::chrono::milliseconds installLimit = 3600s;
    std::chrono::milliseconds loginLimit = 600s;
    // Where installers leave the program, searched in order before asking the
    // login shell.
    QStringList installLocations = standardInstallLocations();
    QString installScript = defaultInstallScriptURL();
    TerminalOpener openTerminal = openInTerminal;

    static QStringList standardInstallLocations();
    static QString defaultInstallScriptURL();
};

struct Captured
{
    int code = 0; // exit status, or the signal's number (15 after a time-out)
    QString text; // standard output as UTF-8, invalid bytes replaced
};

// Runs a program to its end with the child environment, discarding its
// standard error, and terminates it when it outlives `timeout` or `stop` is
// cancelled (then the code is 15 and the text what came so far). Throws
// ProcessStartError, in Spanish, only when it cannot start.
QCoro::Task<Captured> capture(QString program, QStringList arguments, std::chrono::milliseconds timeout,
                              QString workingFolder = {}, CancellationToken stop = {});

// Where Node's package managers leave the program for this user, looked at
// anew on each call (an install made while Tavorn runs counts): every
// version nvm keeps, newest first, and the bin folder of npm's prefix when
// NPM_CONFIG_PREFIX or ~/.npmrc sets one.
QStringList nodeInstallLocations();

// The claude executable: the first install location that is an executable
// file, then the first of nodeInstallLocations(), or else the last line of
// `$SHELL -lc 'command -v claude'`, then of `$SHELL -ic …` (an interactive
// shell reads ~/.bashrc, where npm and nvm set PATH), when that is an
// absolute path to one.
QCoro::Task<std::optional<QString>> locate(Setup setup = {});

// The folders locate() looks in, for telling the user where the program
// was not: the home folder written as "~".
QStringList searchedFolders(const Setup &setup);

// Path, version and sign-in state; never fails.
QCoro::Task<Status> status(Setup setup = {});

// Downloads the vendor's install script over https into a private file and
// runs it with bash only when the download succeeded; true when the program
// is found afterwards.
QCoro::Task<bool> install(Setup setup = {});

// Runs "auth login" and, when it fails or cannot start, opens the sign-in
// script in a terminal. Callers read status() afterwards.
QCoro::Task<void> login(QString path, Setup setup = {});

// Writes the sign-in script (mode 0700, in the private folder) and opens it
// in a terminal; false when it could not be written or no terminal started.
bool openTerminalLogin(const QString &path, const Setup &setup = {});

// The script's four lines: "#!/bin/sh", "clear", the Spanish hint and the
// program's path quoted for the shell.
QByteArray loginScript(const QString &path);
inline const QString loginScriptName = u"tavorn-entrar-claude.command"_s;

} // namespace tavorn::ClaudeCode
