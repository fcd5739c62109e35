/*
 * Turns one line of a run's stream-json output into events. LineParser::parse reads the line with
 * simdjson, picks a branch by its "type", and the helpers above it walk the parsed tree: assistant
 * blocks become text or progress, a result line becomes the closing event. Strings found in the
 * tree are views into the parser's buffers, so they are copied to QString before the next line is
 * parsed. Input that does not have the expected shape gives no event instead of an error, except
 * that a result line without its usual members still closes the run.
 */
#include "ai/ClaudeStreamParser.h"

#include "platform/Text.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

using namespace Qt::StringLiterals;

namespace tavorn::ClaudeCode {

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

// Copies the text. The view points into the parser's own buffer, which the next parse overwrites,
// and its length is passed because a view need not end in a zero.
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A missing key and a value that is not text both end as nullopt: simdjson carries the lookup's
// error through get_string to the final get.
std::optional<QString> textMember(const object &input, std::string_view key)
{
    std::string_view text;
    if (input[key].get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return toQString(text);
}

// The last two parts of a path split at "/": "/home/ana/app/src/main.ts"
// is "src/main.ts", "main.ts" stays as it is.
QString fileLabel(const ToolInput &input)
{
    const QString path = input.filePath.value_or(QString());
    const qsizetype last = path.lastIndexOf(u'/');
    // No slash (-1) or only a leading one (0) leaves the path whole, so "/main.ts" keeps its
    // slash.
    if (last <= 0)
        return path;
    // For "/home/ana/app/src/main.ts" the last slash is at 17 and the one before it at 13, so the
    // label starts at 14. For "src/main.ts" the second search gives -1 and the label starts at 0.
    return path.mid(path.lastIndexOf(u'/', last - 1) + 1);
}

// Leading empty lines are skipped, so "\n\nnpm test" gives "npm test"; a command with nothing but
// line breaks gives an empty string.
QString firstCommandLine(const QString &command)
{
    for (QStringView line : QStringView(command).split(u'\n')) {
        if (!line.isEmpty())
            return Text::leftGraphemes(line.toString(), 80);
    }
    return {};
}

// A block without an "input" object leaves every member unset, and describe then falls back to its
// general wording.
ToolInput toolInput(const element &block)
{
    ToolInput input;
    object members;
    if (block["input"].get_object().get(members) != simdjson::SUCCESS)
        return input;
    input.filePath = textMember(members, "file_path");
    input.pattern = textMember(members, "pattern");
    input.command = textMember(members, "command");
    input.title = textMember(members, "title");
    input.page = textMember(members, "page");
    return input;
}

// Adds at most one event. Text of only white space is dropped, but other text is passed on
// untrimmed; a tool call needs a text "name", and block types other than these two are ignored.
void addBlockEvent(const element &block, QList<Event> &events)
{
    std::string_view type;
    if (block["type"].get_string().get(type) != simdjson::SUCCESS)
        return;
    if (type == "text") {
        std::string_view text;
        if (block["text"].get_string().get(text) != simdjson::SUCCESS)
            return;
        QString value = toQString(text);
        if (!QStringView(value).trimmed().isEmpty()) // a view: a long text is not copied to be checked
            events.append(Event::text(std::move(value)));
    } else if (type == "tool_use") {
        std::string_view name;
        if (block["name"].get_string().get(name) != simdjson::SUCCESS)
            return;
        events.append(Event::progress(describe(toQString(name), toolInput(block))));
    }
}

void addAssistantEvents(const object &line, QList<Event> &events)
{
    simdjson::dom::array content;
    // A missing "message" or "content" ends here too, since the error of the first lookup passes
    // through the second.
    if (line["message"]["content"].get_array().get(content) != simdjson::SUCCESS)
        return;
    // A content list with anything but objects in it is not read at all.
    for (element block : content) {
        if (!block.is_object())
            return;
    }
    // Runs only after the whole list was checked, so a bad block at the end cannot leave events
    // from the blocks before it.
    for (element block : content)
        addBlockEvent(block, events);
}

Event resultEvent(const object &line)
{
    std::string_view text;
    const QString result = line["result"].get_string().get(text) == simdjson::SUCCESS ? toQString(text) : QString();
    bool isError = false;
    std::string_view subtype;
    // Without a boolean "is_error" the subtype decides, and only "success" counts as a good end. A
    // line with neither member is therefore reported as an error.
    if (line["is_error"].get_bool().get(isError) != simdjson::SUCCESS)
        isError = !(line["subtype"].get_string().get(subtype) == simdjson::SUCCESS && subtype == "success");
    return Event::finished(result, isError);
}

} // namespace

// The exact Tavorn tool names must be compared before the "mcp__tavorn__" prefix near the end,
// which would otherwise catch them all. Members that are not set become an empty string or a
// general noun, so a create_page call without a title reads "Escribiendo «una página»…".
QString describe(QStringView tool, const ToolInput &input)
{
    static const QString ellipsis = u"…"_s;
    const auto orEmpty = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    if (tool == u"Read")
        return u"Leyendo "_s + fileLabel(input) + ellipsis;
    if (tool == u"Glob")
        return u"Buscando archivos "_s + orEmpty(input.pattern) + ellipsis;
    if (tool == u"Grep")
        return u"Buscando «"_s + orEmpty(input.pattern) + u"»…"_s;
    if (tool == u"mcp__tavorn__create_page")
        return u"Escribiendo «"_s + input.title.value_or(u"una página"_s) + u"»…"_s;
    if (tool == u"mcp__tavorn__update_page")
        return u"Actualizando "_s + input.page.value_or(u"una página"_s) + ellipsis;
    if (tool == u"mcp__tavorn__add_comment")
        return u"Comentando "_s + input.page.value_or(u"la página"_s) + ellipsis;
    if (tool == u"mcp__tavorn__set_insights")
        return u"Preparando tus avisos…"_s;
    if (tool == u"Edit" || tool == u"MultiEdit")
        return u"Editando "_s + fileLabel(input);
    if (tool == u"Write")
        return u"Escribiendo "_s + fileLabel(input);
    if (tool == u"Bash")
        return u"$ "_s + firstCommandLine(orEmpty(input.command));
    if (tool.startsWith(u"mcp__tavorn__"))
        return u"Mirando tu producto en Tavorn…"_s;
    return u"Pensando…"_s;
}

// Defined here so that the header does not need simdjson.
struct LineParser::Json
{
    simdjson::dom::parser parser;
};

LineParser::LineParser() : m_json(std::make_unique<Json>())
{ }
// The destructor and the moves are defaulted where Json is complete, as unique_ptr needs to delete
// it. A parser that was moved from holds no Json and must not parse until another is assigned to
// it.
LineParser::~LineParser() = default;
LineParser::LineParser(LineParser &&) noexcept = default;
LineParser &LineParser::operator=(LineParser &&) noexcept = default;

QList<Event> LineParser::parse(QByteArrayView line)
{
    QList<Event> events;
    element document;
    // simdjson copies the input when it lacks the padding it needs, so the caller's view may end
    // right at the line's last byte. The resulting tree belongs to the parser and lasts until its
    // next parse.
    if (m_json->parser.parse(line.data(), size_t(line.size())).get(document) != simdjson::SUCCESS)
        return events;
    object members;
    std::string_view type;
    if (document.get_object().get(members) != simdjson::SUCCESS
        || members["type"].get_string().get(type) != simdjson::SUCCESS)
        return events;

    if (type == "system") {
        std::string_view session;
        if (members["session_id"].get_string().get(session) == simdjson::SUCCESS)
            events.append(Event::session(toQString(session)));
    } else if (type == "assistant") {
        addAssistantEvents(members, events);
    } else if (type == "rate_limit_event") {
        // Rare and small: read with Qt's JSON, as the usage record takes it.
        const QJsonObject whole = QJsonDocument::fromJson(line.toByteArray()).object();
        if (auto usage = ClaudeUsage::fromEvent(whole, QDateTime::currentDateTimeUtc()))
            events.append(Event::usage(std::move(*usage)));
    } else if (type == "result") {
        events.append(resultEvent(members));
    }
    return events;
}

// The events own their strings, so they outlive the temporary parser.
QList<Event> parse(QByteArrayView line)
{
    return LineParser().parse(line);
}

} // namespace tavorn::ClaudeCode
