// What one stream-json line of Claude Code gives, and the progress texts of
// tool calls.
#include "TavornTest.h"

#include "ai/ClaudeLineBuffer.h"
#include "ai/ClaudeStreamParser.h"

using namespace Qt::StringLiterals;
using namespace tavorn;
using ClaudeCode::Event;

namespace {

// Turns events into one comparable text, such as "text(a) progress(b)"; no events give an empty
// string. The names are indexed by the numeric value of Event::Case, so their order must match
// that enum, and a new case needs its name at the same position. A finished event also shows
// whether it was an error.
QString describe(const QList<Event> &events)
{
    QStringList parts;
    for (const Event &event : events) {
        static const char *names[] = {"progress", "finished", "usage", "session", "text"};
        QString part = QString::fromLatin1(names[int(event.type())]) + u"("_s + event.payloadText();
        if (event.type() == Event::Case::finished)
            part += event.isError() ? u", error"_s : u", ok"_s;
        parts.append(part + u")"_s);
    }
    return parts.join(u" "_s);
}

// Name and input are pasted in unescaped, so the name must need no JSON escaping and the input
// must already be JSON text.
QByteArray toolCall(const QByteArray &name, const QByteArray &input)
{
    return "{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"tool_use\",\"id\":\"t\",\"name\":\"" + name
        + "\",\"input\":" + input + "}]}}";
}

} // namespace

// Both tables feed single lines to parse() and compare the rendered events; lineBuffer() covers
// the step before, cutting output that arrives in pieces into such lines.
class ClaudeStreamTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("events");
        // The closing brace is missing, as in a line cut short; it gives no events rather than an
        // error.
        QTest::newRow("not JSON") << QByteArray("{\"type\":\"result\"") << QString();
        QTest::newRow("not an object") << QByteArray("[1]") << QString();
        // A session_id does not make a session event by itself: here the type is a number, and in
        // the next row it is one that gives no events.
        QTest::newRow("type not text") << QByteArray("{\"type\":1,\"session_id\":\"s\"}") << QString();
        QTest::newRow("unknown type") << QByteArray("{\"type\":\"user\",\"session_id\":\"s\"}") << QString();
        QTest::newRow("system") << QByteArray("{\"type\":\"system\",\"subtype\":\"init\",\"session_id\":\"s-1\"}")
                                << u"session(s-1)"_s;
        QTest::newRow("system without session")
            << QByteArray("{\"type\":\"system\",\"subtype\":\"init\"}") << QString();
        // Text keeps its surrounding spaces and newline, a block of nothing but whitespace gives
        // no event, and the order of the content blocks is kept.
        QTest::newRow("text, blank text, tool call") << QByteArray(
            "{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":\"  Hola\\n\"},"
            "{\"type\":\"text\",\"text\":\" \\n\\t \"},{\"type\":\"tool_use\",\"name\":\"Grep\",\"input\":{\"pattern\":\"TODO\"}}]}}")
                                                     << u"text(  Hola\n) progress(Buscando «TODO»…)"_s;
        // One element that is not an object drops the whole line, including the valid text before
        // it.
        QTest::newRow("content holding a non-object")
            << QByteArray("{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":\"a\"},3]}}")
            << QString();
        // An input that is not an object is treated as having no file path: the progress event
        // still comes, with the path left empty.
        QTest::newRow("tool call without input")
            << QByteArray("{\"type\":\"assistant\",\"message\":{\"content\":["
                          "{\"type\":\"tool_use\",\"name\":\"Read\",\"input\":\"x\"}]}}")
            << u"progress(Leyendo …)"_s;
        QTest::newRow("result ok") << QByteArray(
            "{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"Hecho.\"}")
                                   << u"finished(Hecho., ok)"_s;
        // When is_error is present it decides, and the subtype counts only without it, as the row
        // for subtype success alone shows.
        QTest::newRow("is_error false wins over the subtype")
            << QByteArray("{\"type\":\"result\",\"subtype\":\"error_max_turns\",\"is_error\":false,\"result\":\"r\"}")
            << u"finished(r, ok)"_s;
        // Success has to be stated: with neither is_error nor subtype the result counts as an
        // error, though its text is still passed on.
        QTest::newRow("neither member is an error")
            << QByteArray("{\"type\":\"result\",\"result\":\"r\"}") << u"finished(r, error)"_s;
        // A missing result text becomes an empty one, and the event is still delivered.
        QTest::newRow("subtype success alone")
            << QByteArray("{\"type\":\"result\",\"subtype\":\"success\"}") << u"finished(, ok)"_s;
        // The window has no resetsAt, so it cannot be used, and with no other window there is no
        // usage event.
        QTest::newRow("rate limit without usable windows")
            << QByteArray("{\"type\":\"rate_limit_event\",\"rate_limit_info\":{\"unifiedWindows\":"
                          "{\"five_hour\":{\"utilization\":0.5}}}}")
            << QString();
        // One usable window is enough, and a whole number is accepted for utilization. The
        // expected text has empty parentheses, so this row proves that the event arrives, not
        // which values it carries.
        QTest::newRow("rate limit") << QByteArray(
            "{\"type\":\"rate_limit_event\",\"rate_limit_info\":{\"unifiedWindows\":"
            "{\"seven_day\":{\"utilization\":1,\"resetsAt\":1767225600}}}}")
                                    << u"usage()"_s;
    }

    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, events);
        QCOMPARE(describe(ClaudeCode::parse(line)), events);
    }

    void progressTexts_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        // The path is shortened to its last two parts, so /home/ana/app/src/main.ts reads
        // src/main.ts; the next row shows that a bare name stays as it is.
        QTest::newRow("Read") << QByteArray("Read") << QByteArray("{\"file_path\":\"/home/ana/app/src/main.ts\"}")
                              << u"Leyendo src/main.ts…"_s;
        QTest::newRow("Read, bare name") << QByteArray("Read") << QByteArray("{\"file_path\":\"main.ts\"}")
                                         << u"Leyendo main.ts…"_s;
        QTest::newRow("Glob") << QByteArray("Glob") << QByteArray("{\"pattern\":\"*.swift\"}")
                              << u"Buscando archivos *.swift…"_s;
        // A pattern of the wrong type is shown as empty, where update_page below falls back to a
        // general phrase for its missing page.
        QTest::newRow("Glob, pattern not text")
            << QByteArray("Glob") << QByteArray("{\"pattern\":3}") << u"Buscando archivos …"_s;
        QTest::newRow("create_page") << QByteArray("mcp__tavorn__create_page") << QByteArray("{\"title\":\"Pagos\"}")
                                     << u"Escribiendo «Pagos»…"_s;
        QTest::newRow("update_page without page")
            << QByteArray("mcp__tavorn__update_page") << QByteArray("{}") << u"Actualizando una página…"_s;
        QTest::newRow("add_comment") << QByteArray("mcp__tavorn__add_comment") << QByteArray("{\"page\":\"S-7\"}")
                                     << u"Comentando S-7…"_s;
        QTest::newRow("set_insights") << QByteArray("mcp__tavorn__set_insights") << QByteArray("{}")
                                      << u"Preparando tus avisos…"_s;
        // A Tavorn tool without a wording of its own gets this general text, whereas NotebookEdit,
        // with no MCP prefix, ends up at the last row's.
        QTest::newRow("other MCP tool") << QByteArray("mcp__tavorn__list_pages") << QByteArray("{}")
                                        << u"Mirando tu producto en Tavorn…"_s;
        // Edits and writes end without the ellipsis that reading and searching have, so the texts
        // differ in more than the verb.
        QTest::newRow("MultiEdit") << QByteArray("MultiEdit") << QByteArray("{\"file_path\":\"/a/b/c.ts\"}")
                                   << u"Editando b/c.ts"_s;
        QTest::newRow("Write") << QByteArray("Write") << QByteArray("{\"file_path\":\"/a/b/c.ts\"}")
                               << u"Escribiendo b/c.ts"_s;
        // Empty lines at the start are skipped, then one line is shown and the remaining commands
        // are left out.
        QTest::newRow("Bash after two empty lines")
            << QByteArray("Bash") << QByteArray("{\"command\":\"\\n\\nnpm test\\nnpm run lint\"}") << u"$ npm test"_s;
        // The limit applies to the command and not to the "$ " before it: 120 letters become 80,
        // so 82 characters are shown, with no ellipsis to mark the cut.
        QTest::newRow("Bash cut to 80") << QByteArray("Bash")
                                        << QByteArray("{\"command\":\"" + QByteArray(120, 'a') + "\"}")
                                        << u"$ "_s + QString(80, u'a');
        QTest::newRow("NotebookEdit") << QByteArray("NotebookEdit") << QByteArray("{}") << u"Pensando…"_s;
    }

    void progressTexts()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        // Comparing the whole rendering also checks that a tool call gives exactly one event.
        QCOMPARE(describe(ClaudeCode::parse(toolCall(name, input))), u"progress("_s + text + u")"_s);
    }

    void lineBuffer()
    {
        ClaudeCode::LineBuffer buffer;
        QByteArrayList lines;
        // The callback receives a view that does not own its bytes, so the line is copied to be
        // looked at after append() returns.
        const auto take = [&lines](QByteArrayView line) { lines.append(line.toByteArray()); };
        buffer.append("{\"a\":", take);
        QVERIFY(lines.isEmpty());
        // This piece ends the first line, brings an empty one and starts a third. The empty line
        // is handed over too, so skipping blanks is left to whoever receives the lines.
        buffer.append("1}\n\n{\"b\"", take);
        QCOMPARE(lines, (QByteArrayList{"{\"a\":1}", ""}));
        buffer.append(":2}\ntail", take);
        QCOMPARE(lines.last(), QByteArray("{\"b\":2}"));
        // Text after the last newline is not handed over as a line; it stays readable here, so a
        // final line without a newline can still be used.
        QCOMPARE(buffer.pending().toByteArray(), QByteArray("tail"));
    }
};

TAVORN_TEST_MAIN(ClaudeStreamTest)
#include "tst_claudestream.moc"
