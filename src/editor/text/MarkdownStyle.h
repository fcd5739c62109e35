#pragma once

#include "editor/text/InlineImage.h"
#include "editor/text/TableLayout.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tavorn {

// What the styling puts on one character, as roles that the view turns into
// fonts and colours of the current appearance and text size.
struct CharStyle
{
    enum class Font : quint8 { body, heading, mono, hidden };
    enum class Ink : quint8 { body, strong, faint, hint, secondary, clear, code, link };

    Font font = Font::body;
    quint8 headingLevel = 0; // 1 to 6 with Font::heading
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool underline = false; // links: underlined in the link colour, faded
    bool codeBackground = false; // inline code
    Ink ink = Ink::body;
    qint16 link = -1; // index into the line's links
    float kern = 0; // extra advance after the character, pixels

    bool operator==(const CharStyle &) const = default;
};

struct StyleRun
{
    int start = 0;
    int length = 0;
    CharStyle style;

    bool operator==(const StyleRun &) const = default;
};

// The paragraph's geometry, in unscaled pixels of the body text.
struct ParagraphStyle
{
    qreal indent = 0; // head indent of the following lines
    qreal firstIndent = 0; // head indent of the first line
    qreal tail = 0; // inset from the right edge (positive)
    qreal before = 0; // spacing above
    qreal after = 6; // spacing below
    qreal lineSpacing = 6; // extra space after every line
    qreal minHeight = 0; // minimum line height; 0 for none
    bool collapsed = false; // folded to almost no height (hidden fence and separator lines)

    bool operator==(const ParagraphStyle &) const = default;

    static ParagraphStyle indented(qreal indent, std::optional<qreal> firstIndent = std::nullopt)
    {
        ParagraphStyle style;
        style.indent = indent;
        style.firstIndent = firstIndent.value_or(indent);
        return style;
    }
};

enum class BlockKind : quint8 { none, quote, code };

struct Decoration
{
    enum class Kind : quint8 { bullet, task, taskDone, rule };
    Kind kind = Kind::bullet;
    int start = 0;
    int length = 0;

    bool operator==(const Decoration &) const = default;
};

struct LinkSpan
{
    int start = 0;
    int length = 0;
    QUrl url;
    QString target; // the address as written: QUrl lower-cases scheme and host
};

struct ImageSpan
{
    int start = 0;
    int length = 0;
    InlineImage image;
    // Set for an image from a host not allowed to load: a placeholder
    // offering to show that host's images is drawn in its place.
    QString blockedHost;
};

// Whether a line is inside a fenced code block, as seen by the next line.
enum class FenceState : quint8 { outside, inside };

// Everything the styling decides for one line (one paragraph of the text,
// its line break excluded). Positions are relative to the line's start.
struct LineStyle
{
    QList<StyleRun> runs;
    ParagraphStyle paragraph;
    BlockKind block = BlockKind::none;
    QList<Decoration> decorations;
    QList<LinkSpan> links;
    std::shared_ptr<const TableLayout> table; // shared by every line of a laid-out table
    bool tableSeparator = false;
    std::optional<ImageSpan> image;
    QStringList imageUrls; // every image address in the line, shown or not
    FenceState fenceOut = FenceState::outside;
    bool tableLine = false; // matches the table line pattern outside a fence
    qreal tableWidth = 0; // a table too wide for the page: the width its columns ask for

    // The style of the character at pos (a default style past the end).
    CharStyle styleAt(int pos) const
    {
        for (const StyleRun &run : runs) {
            if (pos >= run.start && pos < run.start + run.length)
                return run.style;
        }
        return {};
    }
};

} // namespace tavorn
