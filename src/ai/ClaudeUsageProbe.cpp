/*
 * Asks Claude Code for a fresh usage reading by running a tiny prompt, then searches the captured
 * stream-json lines for the first one that yields a reading.
 */
#include "ai/ClaudeUsageProbe.h"

#include "ai/ClaudeCodeSetup.h"
#include "platform/ProcessStart.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tavorn::ClaudeCode {

std::optional<ClaudeUsage> firstUsage(const QByteArray &output)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        // A line that is not a JSON object becomes an empty object, has no "type" and is skipped.
        // An event without a usable window does not end the search either.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value(u"type"_s) != u"rate_limit_event"_s)
            continue;
        if (auto usage = ClaudeUsage::fromEvent(object, QDateTime::currentDateTimeUtc()))
            return usage;
    }
    return std::nullopt;
}

// The parameters are taken by value because the coroutine's frame must keep them across the wait.
QCoro::Task<std::optional<ClaudeUsage>> checkUsage(QString path, std::chrono::milliseconds limit,
                                                   CancellationToken stop)
{
    const QStringList arguments{
        u"-p"_s,        u"responde solo: ok"_s,   u"--model"_s,     u"haiku"_s, u"--output-format"_s, u"stream-json"_s,
        u"--verbose"_s, u"--strict-mcp-config"_s, u"--max-turns"_s, u"1"_s};
    try {
        const Captured output = co_await capture(path, arguments, limit, QDir::tempPath(), stop);
        // The outcome of the run is not examined: whatever text was captured is searched.
        co_return firstUsage(output.text.toUtf8());
    } catch (const ProcessStartError &) {
        co_return std::nullopt;
    }
}

} // namespace tavorn::ClaudeCode
