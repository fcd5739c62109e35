#pragma once

#include "ai/ClaudeEvent.h"

#include <QCoroTask>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavorn::ClaudeCode {

// The tools a run that may build is allowed, joined with ",".
extern const QString buildTools;

struct RunOptions
{
    QString path; // the claude executable
    QString prompt;
    QString folder; // working folder
    QString mcpURL; // the backend's MCP endpoint
    QString token; // its access token
    int maxTurns = 300;
    bool canBuild = false;
    std::optional<QString> resume; // the session of an earlier run
    // Only the user's own settings are read, never the folder's (so none of
    // its hooks run): for a build in a folder of someone else's code. A job
    // that cannot build always reads the user's settings only.
    bool userSettingsOnly = false;
};

// The application's environment without ANTHROPIC_API_KEY: every Claude Code
// child runs with it.
QProcessEnvironment childEnvironment();
// The same with PATH starting at the program's own folder, so a job run
// finds the tools a project builds with.
QProcessEnvironment runEnvironment(const QString &programPath);

// Removes the MCP configuration files, each holding a token, that the runs
// of a Tavorn that ended without cleaning up (killed, crashed) left. Files of
// runs still going are kept.
void removeLeftoverConfigurations();

class Run;

// The events of one running Claude Code program, read from its stream-json
// output. The program starts when the stream is made; events wait in the
// stream until read. Dropping the stream terminates the program and removes
// its MCP configuration file.
class Stream
{
public:
    explicit Stream(std::unique_ptr<Run> run);
    Stream(Stream &&) noexcept;
    Stream &operator=(Stream &&) noexcept;
    ~Stream();

    // The next event; nothing once the program has ended and every event was
    // read. Throws Error when the configuration could not be written or the
    // program could not start.
    QCoro::Task<std::optional<Event>> next();
    // Terminates the program; its closing `finished` still arrives.
    void cancel();

private:
    std::unique_ptr<Run> m_run;
};

// Starts one job run: "-p" with the prompt on standard input, stream-json output, the MCP
// server "tavorn" through a private configuration file, the read-only or
// build tool lists, "dontAsk", the turn limit and an optional "--resume".
Stream run(RunOptions options);

// Reads a stream to its end (for callers that want every event at once).
QCoro::Task<QList<Event>> collect(Stream stream);

} // namespace tavorn::ClaudeCode
