#pragma once

#include "AnthropicStub.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "ai/ClaudeCodeStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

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

// Whether the MCP tools are in the model's first request, or behind the
// program's tool search (its default): a scripted turn can call them at once
// only in the first case.
enum class McpTools { behindSearch, atOnce };

// Gives the home of this test process a Claude Code sign-in through an API key
// helper and points the program at `apiBaseUrl` (the stand-in), offline.
inline void writeClaudeSettings(const QString &apiBaseUrl, McpTools tools = McpTools::behindSearch)
{
    QJsonObject env{{u"ANTHROPIC_BASE_URL"_s, apiBaseUrl},
                    {u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s, u"1"_s},
                    {u"DISABLE_TELEMETRY"_s, u"1"_s},
                    {u"DISABLE_AUTOUPDATER"_s, u"1"_s}};
    if (tools == McpTools::atOnce)
        env.insert(u"ENABLE_TOOL_SEARCH"_s, u"false"_s);
    const QJsonObject settings{{u"apiKeyHelper"_s, u"echo sk-ant-stand-in"_s}, {u"env"_s, env}};
    const QString folder = QDir::home().filePath(u".claude"_s);
    QDir().mkpath(folder);
    QFile file(folder + u"/settings.json"_s);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(settings).toJson());
}

// Every text of a request to the model (`/v1/messages`): the string
// contents and the text blocks of its messages, in order.
inline QStringList promptTexts(const QJsonObject &body)
{
    QStringList texts;
    for (const QJsonValue &message : body.value(u"messages"_s).toArray()) {
        const QJsonValue content = message.toObject().value(u"content"_s);
        if (content.isString())
            texts.append(content.toString());
        for (const QJsonValue &block : content.toArray())
            texts.append(block.toObject().value(u"text"_s).toString());
    }
    return texts;
}

// The real program in a test process: its sign-in, the Anthropic stand-in
// it talks to (in `stubs`, owned or shared with the test's other services)
// and a runtime folder of its own. initTestCase() runs
// TAVORN_REQUIRE_REAL_CLAUDE() and then QVERIFY(claude.start()).
class ClaudeFixture
{
    std::unique_ptr<servicestubs::ServiceStubs> m_ownStubs;

public:
    QTemporaryDir runtime;
    servicestubs::ServiceStubs &stubs;

    ClaudeFixture() : m_ownStubs(std::make_unique<servicestubs::ServiceStubs>()), stubs(*m_ownStubs) { }
    explicit ClaudeFixture(servicestubs::ServiceStubs &shared) : stubs(shared) { }

    // False when the stand-in cannot listen.
    bool start(McpTools tools = McpTools::behindSearch)
    {
        useOwnRuntimeFolder(runtime);
        if (stubs.port() == 0 && !stubs.start())
            return false;
        writeClaudeSettings(stubs.baseUrl(u"anthropic"_s).toString(), tools);
        return true;
    }

    servicestubs::AnthropicStub &anthropic() const { return stubs.anthropic(); }

    // The program's requests to the model so far.
    QList<servicestubs::StubRequest> modelCalls() const
    {
        return stubs.requestLog().matching(u"anthropic"_s, u"POST"_s, u"/v1/messages"_s);
    }
    qsizetype modelCallCount() const { return modelCalls().size(); }

    // The texts of the requests to the model made since the `from`th.
    QStringList promptsSince(qsizetype from) const
    {
        QStringList texts;
        for (const servicestubs::StubRequest &call : modelCalls().mid(from))
            texts += promptTexts(call.bodyJson());
        return texts;
    }

    // The status the app's check finds for the real program, signed in.
    static ClaudeCode::Status signedIn() { return {realClaudePath(), std::nullopt, true, std::nullopt, std::nullopt}; }

    // Starts the session with its product selected and the real program
    // found, signed in: where a test of an AI job begins.
    static void startSession(SessionFixture &f)
    {
        f.start();
        f.state->setSelectedProductID(f.product.id);
        f.state->ai().setClaudeStatus(signedIn());
    }
};

// Gives `folder` Claude Code project settings whose hooks touch `mark` when
// a session starts and when a prompt is sent: the mark tells whether the
// program read that folder's settings.
inline void writeHooks(const QString &folder, const QString &mark)
{
    const QJsonObject hook{{u"type"_s, u"command"_s}, {u"command"_s, u"touch '"_s + mark + u"'"_s}};
    const QJsonArray entries{QJsonObject{{u"hooks"_s, QJsonArray{hook}}}};
    const QJsonObject settings{
        {u"hooks"_s, QJsonObject{{u"SessionStart"_s, entries}, {u"UserPromptSubmit"_s, entries}}}};
    QDir().mkpath(folder + u"/.claude"_s);
    QFile file(folder + u"/.claude/settings.json"_s);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0)
        qFatal("cannot write the hooks");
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

// A claude in `folder`, signed in with a subscription or signed out,
// answering only its version and sign-in checks. The app checks again on
// its own (a window that opens, a review that starts): a status a test only
// set would be replaced by whatever this computer has. `whenChecked` runs
// before each sign-in check answers (a mark a test can look for), and
// `otherCases` adds lines of the script's `case` for other arguments.
inline ClaudeCode::Setup scriptedClaude(const QString &folder, bool signedIn, const QByteArray &whenChecked = {},
                                        const QByteArray &otherCases = {})
{
    const QByteArray status = signedIn ? R"({"loggedIn": true, "authMethod": "claude.ai"})"
                                       : R"({"loggedIn": false, "authMethod": "none"})";
    const QByteArray checked = whenChecked.isEmpty() ? QByteArray() : whenChecked + "; ";
    ClaudeCode::Setup setup;
    setup.installLocations = {writeScript(folder + u"/claude"_s,
                                          "case \"$1 $2\" in \"--version \") echo '2.1.0 (Claude Code)' ;; "
                                          "\"auth status\") "
                                              + checked + "echo '" + status + "' ;; " + otherCases + "esac")};
    setup.openTerminal = [](const QString &) { return false; };
    return setup;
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
