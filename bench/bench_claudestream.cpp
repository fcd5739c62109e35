// Reading a Claude Code run's output: 10,000 recorded stream-json lines of
// mixed types (about 1 KB each on average, one of 2 MB) fed through the line
// buffer and the parser in 64 KB chunks, as the pipe hands them over. Main-
// thread CPU time, best of several passes. The 2 MB line's figure has its
// aim beside it: python3's json.loads of the same line, timed the same way
// in the same run.
#include "ai/ClaudeLineBuffer.h"
#include "ai/ClaudeStreamParser.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// Counts the one huge line too: main builds 9,999 ordinary lines and adds the 2 MB one as the
// last.
constexpr int lineCount = 10000;
constexpr int runs = 7;
// The 2 MB line is split over more than thirty chunks of this size, so the line buffer has to join
// it again, while one chunk holds dozens of ordinary lines.
constexpr qsizetype chunkSize = 64 * 1024;

// CPU time of the calling thread alone, so waits and other threads don't count. Only the
// difference between two readings means anything.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QString words(int index, int bytes)
{
    // Whole sentences are added until the length is reached, then the surplus is cut. The length
    // counts UTF-16 units, and "á" takes two bytes in UTF-8, so the encoded text comes out
    // slightly longer than `bytes`.
    QString text;
    while (text.size() < bytes)
        text += u"La página %1 describe el flujo de pagos y sus reglas. "_s.arg(index);
    return text.left(bytes);
}

QByteArray compact(const QJsonObject &object)
{
    // Compact JSON escapes line breaks inside strings, so the newline added here is the only one
    // and ends the line. Callers that need the bare JSON chop one byte.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray assistant(const QJsonArray &content)
{
    return compact({{u"type"_s, u"assistant"_s},
                    {u"message"_s,
                     QJsonObject{{u"id"_s, u"msg_01"_s},
                                 {u"role"_s, u"assistant"_s},
                                 {u"content"_s, content},
                                 {u"usage"_s, QJsonObject{{u"input_tokens"_s, 1200}, {u"output_tokens"_s, 80}}}}},
                    {u"session_id"_s, u"0b7f3c2e-5d1a-4b7e-9a51-2f6f1d8e9c10"_s}});
}

// The kinds of lines a documenting job prints, in a repeating mix.
QByteArray recordedLine(int index)
{
    // Of every ten lines, one is a status, three are text, two are tool calls, three are tool
    // results and one falls to the default.
    switch (index % 10) {
    case 0:
        return compact({{u"type"_s, u"system"_s},
                        {u"subtype"_s, u"status"_s},
                        {u"session_id"_s, u"0b7f3c2e-5d1a-4b7e-9a51-2f6f1d8e9c10"_s}});
    case 1:
    case 2:
    case 3:
        return assistant({QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, words(index, 900)}}});
    case 4:
    case 5:
        // The index's last digit also picks the tool: 4 is even and gives the update_page call, 5
        // is odd and gives Read.
        return assistant({QJsonObject{{u"type"_s, u"tool_use"_s},
                                      {u"id"_s, u"toolu_01"_s},
                                      {u"name"_s, index % 2 ? u"Read"_s : u"mcp__tavorn__update_page"_s},
                                      {u"input"_s,
                                       QJsonObject{{u"file_path"_s, u"/home/ana/app/src/payments/%1.ts"_s.arg(index)},
                                                   {u"page"_s, u"S-%1"_s.arg(index)},
                                                   {u"content"_s, words(index, 500)}}}}});
    case 6:
    case 7:
    case 8:
        return compact({{u"type"_s, u"user"_s},
                        {u"message"_s,
                         QJsonObject{{u"role"_s, u"user"_s},
                                     {u"content"_s,
                                      QJsonArray{QJsonObject{{u"type"_s, u"tool_result"_s},
                                                             {u"tool_use_id"_s, u"toolu_01"_s},
                                                             {u"content"_s, words(index, 1500)}}}}}}});
    default:
        // Only indexes ending in 9 get here, and they alternate: 9 and 29 give a rate limit event,
        // 19 and 39 a result.
        return index % 20 == 9 ? compact(
                   {{u"type"_s, u"rate_limit_event"_s},
                    {u"rate_limit_info"_s,
                     QJsonObject{{u"unifiedWindows"_s,
                                  QJsonObject{{u"five_hour"_s,
                                               QJsonObject{{u"utilization"_s, 0.42}, {u"resetsAt"_s, 1767225600}}}}}}}})
                               : compact({{u"type"_s, u"result"_s},
                                          {u"subtype"_s, u"success"_s},
                                          {u"is_error"_s, false},
                                          {u"result"_s, words(index, 400)}});
    }
}

struct Pass
{
    double seconds = 0;
    qsizetype events = 0;
};

Pass feed(const QByteArray &output)
{
    // Made anew for each pass, so no partial line or parser state carries over from the one
    // before.
    ClaudeCode::LineBuffer buffer;
    ClaudeCode::LineParser parser;
    qsizetype events = 0;
    const double start = threadSeconds();
    for (qsizetype at = 0; at < output.size(); at += chunkSize) {
        // The last chunk is cut to what is left, since `sliced` must stay within the array:
        // 150,000 bytes go in as 65,536, 65,536 and 18,928.
        buffer.append(QByteArrayView(output).sliced(at, std::min(chunkSize, output.size() - at)),
                      [&](QByteArrayView line) { events += parser.parse(line).size(); });
    }
    return {threadSeconds() - start, events};
}

double best(const QByteArray &output, qsizetype expectedEvents)
{
    double fastest = 1e9;
    for (int run = 0; run < runs; ++run) {
        const Pass pass = feed(output);
        // A pass that lost or split a line would give a meaningless time, so a wrong count ends
        // the program before any figure is printed.
        if (pass.events != expectedEvents) {
            std::fprintf(stderr, "bench_claudestream: %lld events, expected %lld\n", qlonglong(pass.events),
                         qlonglong(expectedEvents));
            std::exit(1);
        }
        // The minimum is kept because interruptions and cold caches only add time.
        fastest = std::min(fastest, pass.seconds);
    }
    return fastest;
}

// python3's json.loads of `line`: its CPU time in ms, best of as many
// passes; nullopt where python3 cannot be run.
std::optional<double> jsonLoadsMs(const QByteArray &line)
{
    QTemporaryFile file;
    // Flushed so that the python process, which opens the file by name, sees every byte. The file
    // is removed when `file` goes out of scope, after python has been waited for.
    if (!file.open() || file.write(line) != line.size() || !file.flush())
        return std::nullopt;
    // Reading the file stays outside the timed part. `%1` becomes `runs`, so both sides get the
    // same number of passes, and the printed seconds are turned into ms.
    const QString script = uR"(import json, sys, time
data = open(sys.argv[1], 'rb').read()
best = 1e9
for _ in range(%1):
    start = time.thread_time()
    json.loads(data)
    best = min(best, time.thread_time() - start)
print(best * 1000))"_s.arg(runs);
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, script, file.fileName()});
    // Also false when python3 could not start or took over a minute.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double ms = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(ms) : std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QByteArray ordinary;
    qsizetype ordinaryEvents = 0;
    for (int index = 0; index < lineCount - 1; ++index) {
        const QByteArray line = recordedLine(index);
        // The expected count comes from parsing each line on its own, without its newline, which
        // checks the chunked path against the direct one.
        ordinaryEvents += ClaudeCode::parse(line.chopped(1)).size();
        ordinary += line;
    }
    const QByteArray huge = assistant({QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, words(0, 2 * 1000 * 1000)}}});

    const double ordinarySeconds = best(ordinary, ordinaryEvents);
    // One text block in the message, hence one event.
    const double hugeSeconds = best(huge, 1);
    const double allSeconds = best(ordinary + huge, ordinaryEvents + 1);
    std::printf("claude_stream_bytes: %.1f MB\n", double(ordinary.size() + huge.size()) / 1e6);
    // Seconds over 9,999 lines, in microseconds: 0.05 s would print as 5.00 us.
    std::printf("claude_stream_line_cpu_mean: %.2f us\n", ordinarySeconds / (lineCount - 1) * 1e6);
    std::printf("claude_stream_line_cpu_mean_with_2mb: %.2f us\n", allSeconds / lineCount * 1e6);
    std::printf("claude_stream_2mb_line_cpu: %.2f ms\n", hugeSeconds * 1e3);
    // Without a python3 figure the aim is left out and the run still succeeds.
    if (const auto peer = jsonLoadsMs(huge.chopped(1)))
        std::printf("claude_stream_2mb_line_cpu_aim: %.2f ms\n", *peer);
    return 0;
}
