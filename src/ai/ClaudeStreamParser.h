#pragma once

#include "ai/ClaudeEvent.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tavorn::ClaudeCode {

// The members of a tool call's input that its progress text names; each is
// set only when the input holds it as text.
struct ToolInput
{
    std::optional<QString> filePath;
    std::optional<QString> pattern;
    std::optional<QString> command;
    std::optional<QString> title;
    std::optional<QString> page;
};

// The Spanish progress text of one tool call: "Leyendo src/main.ts…",
// "$ npm test", "Pensando…".
QString describe(QStringView tool, const ToolInput &input);

// Reads the stream-json lines of one run. Keeps its JSON parser's buffers
// between lines, so one parser per run.
class LineParser
{
public:
    LineParser();
    ~LineParser();
    LineParser(LineParser &&) noexcept;
    LineParser &operator=(LineParser &&) noexcept;

    // The events of one output line, in order; a line that is no JSON
    // object with a text "type", or of a type not read, gives none.
    QList<Event> parse(QByteArrayView line);

private:
    struct Json;
    std::unique_ptr<Json> m_json;
};

// One line with a parser of its own, for a single line.
QList<Event> parse(QByteArrayView line);

} // namespace tavorn::ClaudeCode
