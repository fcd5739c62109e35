#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// Gives this test process a runtime folder of its own (the private folder of
// MCP configurations and sign-in scripts lives there), so tests running side
// by side never see each other's files.
inline void useOwnRuntimeFolder(const QTemporaryDir &folder)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
}

// The real Claude Code program that scripts/claude-code installed, or the
// empty text when it is not there.
inline QString realClaudePath()
{
    const QString path = qEnvironmentVariable("TAVORN_CLAUDE");
    const QFileInfo info(path);
    return !path.isEmpty() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

// Gives the home of this test process a Claude Code sign-in through an API key
// helper and points the program at `apiBaseUrl` (the stand-in), offline.
inline void writeClaudeSettings(const QString &apiBaseUrl)
{
    const QJsonObject env{{u"ANTHROPIC_BASE_URL"_s, apiBaseUrl},
                          {u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s, u"1"_s},
                          {u"DISABLE_TELEMETRY"_s, u"1"_s},
                          {u"DISABLE_AUTOUPDATER"_s, u"1"_s}};
    const QJsonObject settings{{u"apiKeyHelper"_s, u"echo sk-ant-stand-in"_s}, {u"env"_s, env}};
    const QString folder = QDir::home().filePath(u".claude"_s);
    QDir().mkpath(folder);
    QFile file(folder + u"/settings.json"_s);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(settings).toJson());
}

// Writes an executable /bin/sh script and gives its path.
inline QString writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The NUL-separated arguments a recording script wrote.
inline QStringList readArguments(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    return arguments;
}

// Shell lines that save the arguments ($dir/args) and standard input
// ($dir/stdin) of a scripted program next to it.
inline const QByteArray recordInvocation = "dir=$(dirname \"$0\")\n"
                                           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/args\"\n"
                                           "cat > \"$dir/stdin\"\n";

} // namespace tavorn::test

// Fails the test when the real program is missing (CI must have it); a
// developer without it sets TAVORN_SKIP_REAL_CLAUDE=1 to skip instead.
#define TAVORN_REQUIRE_REAL_CLAUDE()                                                                        \
    do {                                                                                                    \
        if (tavorn::test::realClaudePath().isEmpty()) {                                                     \
            if (qEnvironmentVariableIsSet("TAVORN_SKIP_REAL_CLAUDE"))                                       \
                QSKIP("TAVORN_SKIP_REAL_CLAUDE: the real claude program is not installed");                 \
            QFAIL("The real claude program is missing: run scripts/claude-code (TAVORN_CLAUDE is empty or " \
                  "not executable)");                                                                       \
        }                                                                                                   \
    } while (false)
