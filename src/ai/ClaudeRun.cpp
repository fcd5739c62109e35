/*
 * Runs Claude Code as a child process and turns its output into a stream of events that a
 * coroutine reads one by one. Run owns the process: output chunks become lines, lines become
 * events, and these wait in a queue until Stream::next() takes them. The changed signal wakes a
 * waiting reader, which then looks at the queue, the error and the end flag in that order. The
 * token travels in a private configuration file and the prompt through standard input. Dropping
 * the Stream ends the program.
 */
#include "ai/ClaudeRun.h"

#include "ai/ClaudeLineBuffer.h"
#include "ai/ClaudeStreamParser.h"
#include "platform/DetachedTask.h"
#include "platform/PrivateFile.h"
#include "platform/ProcessStart.h"
#include "platform/Uuid.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include <deque>

using namespace Qt::StringLiterals;

namespace tavorn::ClaudeCode {

// Joined with commas into the one value that "--allowedTools" takes. An entry such as
// "Bash(git:*)" allows only commands that begin with that word, and "mcp__tavorn" must match the
// server name set in mcpConfiguration().
const QString buildTools = QStringList{u"Read"_s,
                                       u"Glob"_s,
                                       u"Grep"_s,
                                       u"Edit"_s,
                                       u"Write"_s,
                                       u"MultiEdit"_s,
                                       u"mcp__tavorn"_s,
                                       u"Bash(git:*)"_s,
                                       u"Bash(gh:*)"_s,
                                       u"Bash(ls:*)"_s,
                                       u"Bash(npm:*)"_s,
                                       u"Bash(npx:*)"_s,
                                       u"Bash(pnpm:*)"_s,
                                       u"Bash(yarn:*)"_s,
                                       u"Bash(bun:*)"_s,
                                       u"Bash(swift:*)"_s,
                                       u"Bash(xcodebuild:*)"_s,
                                       u"Bash(./build.sh:*)"_s,
                                       u"Bash(make:*)"_s,
                                       u"Bash(python3:*)"_s,
                                       u"Bash(pytest:*)"_s,
                                       u"Bash(cargo:*)"_s,
                                       u"Bash(go:*)"_s}
                               .join(u',');

namespace {

const QString readOnlyTools = u"Read,Glob,Grep,mcp__tavorn"_s;
const QString readOnlyForbidden = u"Edit,Write,MultiEdit,NotebookEdit,Bash,WebFetch,WebSearch"_s;
const QString buildForbidden = u"WebFetch,WebSearch"_s;

// Goes into a file because the token would be visible in the process list if it were an argument;
// only the file's path is passed.
QByteArray mcpConfiguration(const RunOptions &options)
{
    const QJsonObject headers{{u"Authorization"_s, u"Bearer "_s + options.token}};
    const QJsonObject server{{u"type"_s, u"http"_s}, {u"url"_s, options.mcpURL}, {u"headers"_s, headers}};
    const QJsonObject servers{{u"tavorn"_s, server}};
    return QJsonDocument(QJsonObject{{u"mcpServers"_s, servers}}).toJson(QJsonDocument::Compact);
}

// The prompt is never an argument: one that starts with "-" would be read as
// an option, and one of 128 KiB or more cannot be passed at all. With no
// prompt after "-p" the program reads it from standard input.
QStringList runArguments(const RunOptions &options, const QString &configPath)
{
    // Print mode needs "--verbose" to give stream-json output. "dontAsk" refuses a tool outside
    // the allowed list instead of asking, since nobody is there to answer.
    QStringList arguments{u"-p"_s};
    arguments.append({u"--output-format"_s, u"stream-json"_s, u"--verbose"_s, u"--mcp-config"_s, configPath,
                      u"--strict-mcp-config"_s, u"--allowedTools"_s, options.canBuild ? buildTools : readOnlyTools,
                      u"--disallowedTools"_s, options.canBuild ? buildForbidden : readOnlyForbidden,
                      u"--permission-mode"_s, u"dontAsk"_s, u"--max-turns"_s, QString::number(options.maxTurns)});
    // A job that only reads runs no hook of the folder it reads.
    if (options.userSettingsOnly || !options.canBuild)
        arguments.append({u"--setting-sources"_s, u"user"_s});
    if (options.resume)
        arguments.append({u"--resume"_s, *options.resume});
    return arguments;
}

} // namespace

// Claude Code would use a key found in the environment in place of the user's own sign-in.
// capture() uses this environment too, so the sign-in check sees the same conditions as a run.
QProcessEnvironment childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"ANTHROPIC_API_KEY"_s);
    return environment;
}

// The program's own folder comes first: an npm install under nvm has its matching node there, and
// an app started from the desktop may have a PATH without it.
QProcessEnvironment runEnvironment(const QString &programPath)
{
    QProcessEnvironment environment = childEnvironment();
    const QStringList parts{QFileInfo(programPath).path(),
                            u"/home/linuxbrew/.linuxbrew/bin"_s,
                            u"/usr/local/bin"_s,
                            u"/usr/bin"_s,
                            u"/bin"_s,
                            environment.value(u"PATH"_s)};
    environment.insert(u"PATH"_s, parts.join(u':'));
    return environment;
}

// One running program: its process, the line reader and the events not yet
// taken. Lives as long as its Stream.
class Run final : public QObject
{
    Q_OBJECT
public:
    explicit Run(RunOptions options);
    ~Run() override;

    std::deque<Event> events;
    // Set when the run could not be prepared or started; a program that starts and then fails
    // reports a finished event instead.
    std::optional<Error> error;
    bool ended = false;

    void cancel();

Q_SIGNALS:
    // Emitted after events were added or the run ended. It carries no data, so a reader looks at
    // the fields again.
    void changed();

private:
    void readOutput();
    void processEnded(int exitCode);
    void end();

    QProcess m_process;
    std::optional<PrivateFile> m_configuration;
    // Held only until the process has started, then moved into its input.
    QByteArray m_prompt;
    LineBuffer m_lines;
    LineParser m_parser;
    // Whether the program gave its own result; if not, processEnded() adds one.
    bool m_finished = false;
};

// The pattern has to match the names that the Run constructor gives its files.
void removeLeftoverConfigurations()
{
    PrivateFile::removeStale(u"tavorn-mcp-*.json"_s);
}

Run::Run(RunOptions options)
{
    removeLeftoverConfigurations();
    const QString name = u"tavorn-mcp-"_s + Uuid::upper(QUuid::createUuid()) + u".json"_s;
    try {
        m_configuration = PrivateFile::create(name, mcpConfiguration(options));
    } catch (const Error &failure) {
        // No signal is needed here: nobody can be waiting yet, and next() looks at these fields
        // before it waits.
        error = failure;
        ended = true;
        return;
    }
    m_prompt = options.prompt.toUtf8();
    const QStringList arguments = runArguments(options, m_configuration->path());
    m_process.setWorkingDirectory(options.folder);
    m_process.setProcessEnvironment(runEnvironment(options.path));
    // Standard error is never read; sent nowhere, a talkative program never
    // blocks on it.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &Run::readOutput);
    connect(&m_process, &QProcess::finished, this, [this](int exitCode) { processEnded(exitCode); });
    connect(&m_process, &QProcess::started, this, [this] {
        // Closing the channel marks the end of the prompt; without it the program would go on
        // waiting for more input.
        m_process.write(std::exchange(m_prompt, {}));
        m_process.closeWriteChannel();
    });
    // A start failure becomes the stream's error, while the run still exists.
    startDetached(this, startProcess(m_process, options.path, arguments), [this](const std::exception &failure) {
        // QProcess sends no finished signal when a start fails, so the run has to be ended here or
        // its reader would wait forever.
        m_configuration.reset();
        error = Error(messageOf(failure));
        end();
    });
}

Run::~Run()
{
    // Waiting below can emit finished, which would call processEnded() and wake a reader while the
    // run is being destroyed.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // Blocks this thread for up to 2 seconds so the program can end by itself before it is
        // killed.
        if (!m_process.waitForFinished(2000))
            m_process.kill();
    }
}

// Only asks the program to stop, so events may still arrive. If the signal ends it before a
// result, the reader gets an error event with code 15, then the end.
void Run::cancel()
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.terminate();
}

void Run::readOutput()
{
    const QByteArray chunk = m_process.readAllStandardOutput();
    if (chunk.isEmpty())
        return;
    const qsizetype before = qsizetype(events.size());
    m_lines.append(chunk, [this](QByteArrayView line) {
        for (Event &event : m_parser.parse(line)) {
            if (event.type() == Event::Case::finished)
                m_finished = true;
            events.push_back(std::move(event));
        }
    });
    // Signals once per chunk, however many events it held. A chunk with only part of a line adds
    // none and wakes nobody.
    if (qsizetype(events.size()) != before)
        Q_EMIT changed();
}

void Run::processEnded(int exitCode)
{
    // Whatever the pipe still holds belongs before the end.
    readOutput();
    m_configuration.reset();
    // Keeps the promise that a started run which ends gives at least one finished event, even
    // after a crash.
    if (!m_finished)
        events.push_back(Event::finished(u"Claude Code se ha parado sin terminar (código %1)."_s.arg(exitCode), true));
    end();
}

void Run::end()
{
    // Set before the signal, because the woken reader checks it at once.
    ended = true;
    Q_EMIT changed();
}

Stream::Stream(std::unique_ptr<Run> run) : m_run(std::move(run))
{ }
// Defined here, where Run is a complete type, as unique_ptr needs that to delete it.
Stream::Stream(Stream &&) noexcept = default;
Stream &Stream::operator=(Stream &&) noexcept = default;
Stream::~Stream() = default;

// Queued events come before the error or the end, so nothing already received is lost. The run is
// only borrowed, so the Stream must stay alive until this completes, and a moved-from Stream must
// not be used.
QCoro::Task<std::optional<Event>> Stream::next()
{
    Run *run = m_run.get();
    while (true) {
        if (!run->events.empty()) {
            Event event = std::move(run->events.front());
            run->events.pop_front();
            co_return event;
        }
        if (run->error)
            throw *run->error;
        if (run->ended)
            co_return std::nullopt;
        auto changed = qCoro(run, &Run::changed);
        co_await changed;
    }
}

void Stream::cancel()
{
    m_run->cancel();
}

// The program starts now, not at the first next(); a failed start is thrown from next(), not from
// here.
Stream run(RunOptions options)
{
    return Stream(std::make_unique<Run>(std::move(options)));
}

// Owns the stream, so the run lives as long as the collecting does. An error thrown by next()
// passes to the caller and the events gathered so far are dropped.
QCoro::Task<QList<Event>> collect(Stream stream)
{
    QList<Event> events;
    while (std::optional<Event> event = co_await stream.next())
        events.append(std::move(*event));
    co_return events;
}

} // namespace tavorn::ClaudeCode

#include "ClaudeRun.moc"
