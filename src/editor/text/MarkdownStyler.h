#pragma once

#include "editor/text/MarkdownStyle.h"
#include "editor/text/StyleMetrics.h"

#include <QImage>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace tavorn {

// Downloaded images as the styling sees them, and which addresses may be
// fetched at all: an image from an address that may not shows a placeholder
// naming its host instead. Without `mayLoad` every address may.
struct ImageLookup
{
    std::function<std::optional<QImage>(const QUrl &)> image;
    std::function<bool(const QUrl &)> needsLoad;
    std::function<bool(const QUrl &)> mayLoad;

    static ImageLookup none();
    // ImageCache::shared(), fetching nothing until told what may load.
    static ImageLookup cache();
};

// The lines of a text, for styling a range of them. Line i is the i-th
// paragraph between '\n' characters; a "\r" before the '\n' is part of the
// line end, hidden and never matched.
class LineSource
{
public:
    virtual ~LineSource() = default;
    virtual int lineCount() const = 0;
    virtual QStringView lineText(int line) const = 0;
    // True when the line is in the paragraph being edited.
    virtual bool isActive(int line) const = 0;
};

// Turns plain Markdown into styles in place: markup faint in the paragraph
// being edited and hidden elsewhere, headings, lists, task boxes, quotes,
// code, tables laid out in columns and inline images. It never changes the
// text. Every construct except fenced code blocks and tables is confined to
// its line, so a change restyles only the lines it touched, the table it is
// in and, when it opens or closes a fence, the lines up to where the fence
// state agrees again.
class MarkdownStyler final
{
public:
    struct Patterns;
    static const Patterns &patterns();

    static constexpr qreal tableCellPadding = 12;
    // The box shown for an image not fetched yet.
    static constexpr qreal placeholderWidth = 360;
    static constexpr qreal placeholderHeight = 56;
    static constexpr qreal tableMinColumnWidth = 64;

    MarkdownStyler(StyleMetrics metrics, ImageLookup images, qreal maxImageWidth);

    const StyleMetrics &metrics() const { return m_metrics; }
    qreal maxImageWidth() const { return m_maxImageWidth; }

    struct Result
    {
        int first = 0; // the first line styled
        QList<LineStyle> lines; // styles of lines first, first + 1, ...
        QList<QUrl> imagesToLoad; // in text order; may repeat
    };

    // Styles lines first to last (inclusive) with the fence state before
    // `first`, then every following line for which `mustContinue(line,
    // fenceIn)` is true (its stored fence state differs). A table that
    // reaches past `last` is styled whole; `first` must not be inside a table
    // (the caller widens the range to whole tables, see tableStart).
    Result style(const LineSource &source, int first, int last, FenceState fenceIn,
                 const std::function<bool(int, FenceState)> &mustContinue) const;

    // The whole text with the active range (paragraph of the selection;
    // absent without focus).
    struct Range
    {
        int start = 0;
        int length = 0;
    };
    Result styleText(const QString &text, std::optional<Range> active) const;

    // The first line of the table block that holds `line` (line itself when
    // it is no table line); `fenceIn` is the fence state before `line`.
    static int tableStart(const LineSource &source, int line, FenceState fenceIn);
    static bool isTableLine(QStringView line);
    // Whether a line styled for images and tables at some width may come out
    // otherwise at `to`: a shown image, or a table that fits one width and
    // not the other.
    static bool changesWithWidth(const LineStyle &line, qreal to);
    // A line without the carriage return of a "\r\n" line end.
    static QStringView lineBody(QStringView line);

    // The cell text ranges of one table row, line break excluded.
    struct Cell
    {
        int start = 0;
        int length = 0;
    };
    static QList<Cell> cells(QStringView row);

private:
    struct Draft;
    Draft styleLine(QStringView text, FenceState fenceIn, bool active, bool hasNext, bool holdsLastChar, bool monoTable,
                    QList<QUrl> &imagesToLoad) const;
    void styleFenced(Draft &draft, QStringView text, bool active, bool fenceLine) const;
    void styleInline(Draft &draft, QStringView text, bool active, QList<QUrl> &imagesToLoad) const;
    bool layoutTable(QList<Draft *> rows, const QList<QStringView> &texts) const;
    static LineStyle finish(Draft &draft, QStringView line);

    StyleMetrics m_metrics;
    ImageLookup m_images;
    qreal m_maxImageWidth;
};

struct MarkdownStyler::Patterns
{
    QRegularExpression heading;
    QRegularExpression quote;
    QRegularExpression bullet;
    QRegularExpression ordered;
    QRegularExpression rule;
    QRegularExpression table;
    QRegularExpression tableSeparator;
    QRegularExpression code;
    QRegularExpression fenceClose;
    QRegularExpression boldItalic;
};

} // namespace tavorn
