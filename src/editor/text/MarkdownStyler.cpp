/*
 * Turns lines of Markdown into LineStyle values: runs of character styles, paragraph geometry,
 * decorations, links, images and table layouts. The main loop in style() walks the lines in order
 * and carries the fence state from one to the next, so it must start with the state that holds at
 * its first line. Each line becomes a Draft with one CharStyle per character, over which block
 * rules and then inline rules write in turn, later ones overriding earlier ones. Neighbouring
 * table lines are gathered and laid out together, since column widths depend on every row. Finally
 * the drafts are condensed into runs, while addresses of images still to be fetched collect in the
 * result.
 */
#include "editor/text/MarkdownStyler.h"

#include "backend/ImageCache.h"
#include "editor/text/InlineSpans.h"
#include "platform/Text.h"

#include <cmath>

namespace tavorn {

namespace {

// Unicode properties let \d match digits of other scripts, which agrees with the QChar::isDigit
// test that guards the ordered pattern. The validity check is an assertion, so it disappears from
// builds without assertions.
QRegularExpression compile(const char *pattern)
{
    QRegularExpression expression(QString::fromUtf8(pattern),
                                  QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT_X(expression.isValid(), "MarkdownStyler", pattern);
    expression.optimize();
    return expression;
}

// Tested with startsWith, so a fence counts only at the very start of a line; an indented one does
// not open or close a block.
constexpr QStringView fenceMark = u"```";

// The blanks before a list marker: a tab counts two.
int indentWidth(QStringView blanks)
{
    int width = 0;
    // Two spaces and one tab both give 2, which is one list level when styleLine halves the width.
    for (QChar c : blanks)
        width += c == u'\t' ? 2 : 1;
    return width;
}

// Returns the text's size when there is nothing but blanks, so callers compare with the size
// before indexing.
int firstNonBlank(QStringView text)
{
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    return i;
}

// An inline span read the way a pattern match is: part 0 is the whole span,
// parts 1 and 2 what it holds.
struct SpanMatch
{
    // Only a view: the line's text has to outlive the match.
    QStringView text;
    InlineSpan span;

    // The accessors carry the names of QRegularExpressionMatch, so that generic code such as
    // inBoth in styleInline takes either kind of match.
    qsizetype capturedStart(int part) const
    {
        return part == 0 ? span.start : part == 1 ? span.firstStart : span.secondStart;
    }
    qsizetype capturedEnd(int part) const { return part == 0 ? span.end : part == 1 ? span.firstEnd : span.secondEnd; }
    qsizetype capturedLength(int part) const { return capturedEnd(part) - capturedStart(part); }
    QStringView capturedView(int part) const { return text.sliced(capturedStart(part), capturedLength(part)); }
    QString captured(int part) const { return capturedView(part).toString(); }
};

} // namespace

// The third member, mayLoad, stays empty, which styleInline reads as permission. With no picture
// and nothing to load, an image keeps its source text in grey and no address is queued.
ImageLookup ImageLookup::none()
{
    return {[](const QUrl &) { return std::optional<QImage>(); }, [](const QUrl &) { return false; }, {}};
}

// Here mayLoad refuses every address, so with this lookup styleInline puts a placeholder on an
// inactive image line before it asks the cache for a picture, and queues nothing.
ImageLookup ImageLookup::cache()
{
    return {[](const QUrl &url) { return ImageCache::shared().image(url); },
            [](const QUrl &url) { return ImageCache::shared().needsLoad(url); }, [](const QUrl &) { return false; }};
}

// The set is built once, on first use, and shared by all stylers. The initialisers are positional,
// so their order has to follow the fields of Patterns.
const MarkdownStyler::Patterns &MarkdownStyler::patterns()
{
    // The groups are used by number in styleLine. In the bullet pattern, 1 is the indentation, 2
    // the marker, 3 the task box with the space before it, 4 the character in the box and 6 the
    // item's text; adding a group shifts those numbers.
    static const Patterns patterns{
        compile(R"(^(#{1,6}[ \t]+)(.*)$)"),
        compile(R"(^(>[ \t]?)(.*)$)"),
        compile(R"(^([ \t]*)([-*+])( \[([ xX])\])?( |$)(.*)$)"),
        compile(R"(^([ \t]*)(\d+[.)] ))"),
        compile(R"(^ {0,3}([-*_])( *\1){2,} *$)"),
        compile(R"(^[ \t]*\|.*\|[ \t]*$)"),
        compile(R"(^[ \t]*\|?([ \t]*:?-+:?[ \t]*\|)*[ \t]*:?-+:?[ \t]*\|?[ \t]*$)"),
        compile(R"((`)([^`\n]+)`)"),
        compile(R"(^```[ \t]*$)"),
        // No marker character inside, so each try scans one run: linear.
        compile(R"((\*\*\*|___)([^\s*_](?:[^*_\n]*[^\s*_])?)\1)"),
    };
    return patterns;
}

// A line while it is being styled. There is one entry in chars for each UTF-16 unit of the line,
// so match positions index it directly; finish() turns the entries into runs.
struct MarkdownStyler::Draft
{
    LineStyle style;
    QList<CharStyle> chars;

    template <typename F> void apply(qsizetype start, qsizetype length, F &&change)
    {
        // Ranges are clipped to the line. A group that took no part in a match has start -1 and
        // length 0, which gives an end of -1 and changes nothing.
        const qsizetype end = qMin(start + length, chars.size());
        for (qsizetype i = qMax<qsizetype>(start, 0); i < end; ++i)
            change(chars[i]);
    }

    void hide(qsizetype start, qsizetype length)
    {
        apply(start, length, [](CharStyle &c) {
            c.font = CharStyle::Font::hidden;
            c.ink = CharStyle::Ink::clear;
            // Spacing set earlier, such as a heading's, would otherwise still take up room. A
            // caller that wants spacing on a hidden character has to set it after hiding, as
            // layoutTable does.
            c.kern = 0;
        });
    }

    // Opening and closing markers: faint while the paragraph is edited,
    // hidden otherwise.
    void markup(qsizetype start, qsizetype length, bool active)
    {
        if (length <= 0 || start < 0)
            return;
        if (active)
            apply(start, length, [](CharStyle &c) { c.ink = CharStyle::Ink::faint; });
        else
            hide(start, length);
    }
};

// The maximum image width limits tables as well: layoutTable checks the sum of its columns against
// it.
MarkdownStyler::MarkdownStyler(StyleMetrics metrics, ImageLookup images, qreal maxImageWidth)
    : m_metrics(std::move(metrics)), m_images(std::move(images)), m_maxImageWidth(maxImageWidth)
{ }

bool MarkdownStyler::isTableLine(QStringView line)
{
    // Looking at the first character spares most lines the pattern match. The pattern then asks
    // for a second pipe at the end: "| a |" passes, "| a" does not.
    const int i = firstNonBlank(line);
    if (i >= line.size() || line[i] != u'|')
        return false;
    return patterns().table.match(line).hasMatch();
}

QStringView MarkdownStyler::lineBody(QStringView line)
{
    // Removes one carriage return at most, so that patterns anchored at the line's end work with
    // "\r\n" text. The caller hands finish() the uncut line, which gives that character its style
    // back.
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

// Finds where to begin restyling when a line inside a table changes. Beginning in the middle would
// take a body row for the header and measure only some of the rows. A line outside a table, or
// inside a fence, comes back unchanged.
int MarkdownStyler::tableStart(const LineSource &source, int line, FenceState fenceIn)
{
    if (fenceIn != FenceState::outside || !isTableLine(lineBody(source.lineText(line))))
        return line;
    // A table line never changes the fence state, so the lines above it that
    // are table lines are outside any fence too.
    while (line > 0 && isTableLine(lineBody(source.lineText(line - 1))))
        --line;
    return line;
}

QList<MarkdownStyler::Cell> MarkdownStyler::cells(QStringView row)
{
    QList<int> pipes;
    for (int i = 0; i < row.size(); ++i) {
        // A pipe right after a backslash belongs to the cell's text and does not divide cells.
        if (row[i] == u'|' && (i == 0 || row[i - 1] != u'\\'))
            pipes.append(i);
    }
    QList<Cell> cells;
    for (int p = 0; p + 1 < pipes.size(); ++p) {
        int start = pipes[p] + 1;
        int end = pipes[p + 1];
        while (start < end && (row[start] == u' ' || row[start] == u'\t'))
            ++start;
        while (end > start && (row[end - 1] == u' ' || row[end - 1] == u'\t'))
            --end;
        // An empty cell keeps its place in the list so that the cells after it stay in their
        // columns; it sits on its closing pipe with length 0. For "| a |  |" the pipes are at 0, 4
        // and 7, and the cells are {2, 1} and {7, 0}.
        if (start == end)
            cells.append({pipes[p + 1], 0});
        else
            cells.append({start, end - start});
    }
    return cells;
}

// Styles one line without knowing its neighbours, except through the fence state and the flags.
// Lines of a fenced block return early, so no block or inline rule touches code. For the rest the
// order matters: block rules set the base style, the rule pattern can undo a bullet, and
// styleInline runs last.
MarkdownStyler::Draft MarkdownStyler::styleLine(QStringView text, FenceState fenceIn, bool active, bool hasNext,
                                                bool holdsLastChar, bool monoTable, QList<QUrl> &imagesToLoad) const
{
    Draft draft;
    draft.chars.resize(text.size());
    const Patterns &p = patterns();

    if (fenceIn == FenceState::inside) {
        // Only blanks may follow the closing mark, so "```cpp" inside a block is code and leaves
        // the block open.
        const bool closer = text.startsWith(fenceMark) && p.fenceClose.match(text).hasMatch();
        draft.style.fenceOut = closer ? FenceState::outside : FenceState::inside;
        // The empty last line after an unclosed block holds no character of it.
        if (text.isEmpty() && !hasNext)
            return draft;
        // The final line of an unclosed block is drawn as a fence line if it begins with the mark
        // after trimming, even where it does not close the block, as with an indented mark. The
        // fence state still stays inside.
        const bool lastOfUnclosed = holdsLastChar && Text::trimWhitespace(text).startsWith(fenceMark);
        styleFenced(draft, text, active, closer || lastOfUnclosed);
        return draft;
    }
    // A mark on the very last line opens nothing and is styled as ordinary text; it becomes a
    // fence once another line follows. Text after the mark is accepted here, unlike on a closing
    // line.
    if (text.startsWith(fenceMark) && hasNext) {
        draft.style.fenceOut = FenceState::inside;
        styleFenced(draft, text, active, true);
        return draft;
    }

    // On a blank line the first character is a null QChar, which fails all the comparisons below,
    // so no index runs past the end.
    const int lead = firstNonBlank(text);
    const QChar first = lead < text.size() ? text[lead] : QChar();

    if (text.startsWith(u'#')) {
        const auto m = p.heading.match(text);
        if (m.hasMatch()) {
            // Group 1 also holds the blanks after the marks, hence the count of "#" rather than
            // the group's length.
            const int level = int(m.capturedView(1).count(u'#'));
            draft.apply(0, m.capturedLength(0), [level](CharStyle &c) {
                c.font = CharStyle::Font::heading;
                c.headingLevel = quint8(level);
                c.ink = CharStyle::Ink::strong;
                c.kern = -0.2f;
            });
            draft.style.paragraph.before = level == 1 ? 14 : 8;
            draft.markup(0, m.capturedLength(1), active);
        }
    }
    if (text.startsWith(u'>')) {
        const auto m = p.quote.match(text);
        if (m.hasMatch()) {
            // This is only the base ink: the inline passes run later and put their own ink on bold
            // text, code and links.
            draft.apply(0, text.size(), [](CharStyle &c) { c.ink = CharStyle::Ink::secondary; });
            draft.style.block = BlockKind::quote;
            draft.style.paragraph = ParagraphStyle::indented(16);
            draft.markup(0, m.capturedLength(1), active);
        }
    }
    if (first == u'-' || first == u'*' || first == u'+') {
        const auto m = p.bullet.match(text);
        if (m.hasMatch()) {
            // The integer division rounds odd widths down: three spaces give 3 / 2 = 1 level, 22
            // pixels, the same as two spaces or a tab.
            const qreal indent = (indentWidth(m.capturedView(1)) / 2) * 22;
            // The paragraph indent stands in for the typed blanks, which would otherwise push the
            // item in twice.
            draft.hide(0, m.capturedLength(1));
            // How far the following lines hang beyond the first. A bullet item one level deep
            // starts at 22 and continues at 34; a task item, with its wider box, continues at 48.
            qreal extra = 12;
            // A negative start means that the optional task box is missing. The marker then turns
            // clear but keeps its font, so it still takes up its width at the place the decoration
            // names.
            if (m.capturedStart(3) < 0) {
                draft.apply(m.capturedStart(2), 1, [](CharStyle &c) { c.ink = CharStyle::Ink::clear; });
                draft.style.decorations.append({Decoration::Kind::bullet, int(m.capturedStart(2)), 1});
            } else {
                const bool checked = m.capturedView(4).compare(u"x", Qt::CaseInsensitive) == 0;
                // Hides the marker and the space after it, leaving only the box's place on the
                // line.
                draft.hide(m.capturedStart(2), 2);
                // Group 3 begins with the space before the box. In "- [x] done" it starts at 1, so
                // the box is at 2 and its three characters are "[x]".
                const int box = int(m.capturedStart(3)) + 1;
                draft.apply(box, 3, [](CharStyle &c) { c.ink = CharStyle::Ink::clear; });
                draft.style.decorations.append({checked ? Decoration::Kind::taskDone : Decoration::Kind::task, box, 3});
                if (checked) {
                    // Runs before the inline passes: bold text or a link in a finished item takes
                    // its own ink later but keeps the strike.
                    draft.apply(m.capturedStart(6), m.capturedLength(6), [](CharStyle &c) {
                        c.ink = CharStyle::Ink::secondary;
                        c.strike = true;
                    });
                }
                extra = 26;
            }
            draft.style.paragraph = ParagraphStyle::indented(indent + extra, indent);
        }
    }
    if (first.isDigit()) {
        const auto m = p.ordered.match(text);
        if (m.hasMatch()) {
            // The number stays visible and only its ink changes; unlike a bullet item, the
            // paragraph gets no indent and no decoration.
            draft.apply(m.capturedStart(2), m.capturedLength(2),
                        [](CharStyle &c) { c.ink = CharStyle::Ink::secondary; });
        }
    }
    // Has to come after the bullet rule, because a line such as "- - -" also matches that pattern.
    // Whatever the bullet put on characters, paragraph and decorations is cleared before the
    // rule's own style is set.
    if (lead <= 3 && (first == u'-' || first == u'*' || first == u'_')) {
        const auto m = p.rule.match(text);
        if (m.hasMatch()) {
            draft.apply(0, m.capturedLength(0), [](CharStyle &c) { c = CharStyle(); });
            draft.style.paragraph = ParagraphStyle();
            draft.style.decorations.clear();
            if (active) {
                draft.apply(0, m.capturedLength(0), [](CharStyle &c) { c.ink = CharStyle::Ink::faint; });
            } else {
                draft.apply(0, m.capturedLength(0), [](CharStyle &c) { c.ink = CharStyle::Ink::clear; });
                draft.style.decorations.append({Decoration::Kind::rule, 0, int(m.capturedLength(0))});
            }
        }
    }
    if (first == u'|' && p.table.match(text).hasMatch()) {
        // Recorded even when the table ends up as text, because changesWithWidth uses it to find
        // tables that may fit a wider page.
        draft.style.tableLine = true;
        if (monoTable)
            draft.apply(0, text.size(), [](CharStyle &c) { c.font = CharStyle::Font::mono; });
    }
    styleInline(draft, text, active, imagesToLoad);
    return draft;
}

void MarkdownStyler::styleFenced(Draft &draft, QStringView text, bool active, bool fenceLine) const
{
    // Starts from a default style, so nothing but the mono font and the code ink remains on the
    // characters.
    draft.apply(0, text.size(), [](CharStyle &c) {
        c = CharStyle();
        c.font = CharStyle::Font::mono;
        c.ink = CharStyle::Ink::code;
    });
    draft.style.block = BlockKind::code;
    draft.style.paragraph = ParagraphStyle::indented(14);
    draft.style.paragraph.tail = 14;
    if (!fenceLine)
        return;
    // An active fence line keeps its full height, so its text can be edited; otherwise it is
    // hidden and its paragraph folded. The block stays marked as code in both cases.
    if (active) {
        draft.apply(0, text.size(), [](CharStyle &c) { c.ink = CharStyle::Ink::faint; });
    } else {
        draft.hide(0, text.size());
        ParagraphStyle collapsed;
        collapsed.after = 0;
        collapsed.lineSpacing = 0;
        collapsed.collapsed = true;
        draft.style.paragraph = collapsed;
    }
}

// The order of the passes is part of the result. Bold-italic spans come first because the bold and
// italic passes must skip them; code follows emphasis so that it can reset it; links and images
// write over what came before. The contains() tests only spare lines without the marker a scan.
void MarkdownStyler::styleInline(Draft &draft, QStringView text, bool active, QList<QUrl> &imagesToLoad) const
{
    const Patterns &p = patterns();
    auto each = [&](const QRegularExpression &pattern, auto &&handle) {
        auto it = pattern.globalMatch(text);
        while (it.hasNext())
            handle(it.next());
    };
    auto eachSpan = [&](const QList<InlineSpan> &spans, auto &&handle) {
        for (const InlineSpan &span : spans)
            handle(SpanMatch{text, span});
    };
    // Emphasis reads as its pattern did: part 1 the opening marker, part 2 the text.
    auto eachMarked = [&](const QList<InlineSpan> &spans, auto &&handle) {
        // Rearranges the positions: for "**ab**" at 0 the text runs from 2 to 4, so part 1 becomes
        // 0 to 2 and part 2 becomes 2 to 4.
        for (const InlineSpan &span : spans)
            handle(
                SpanMatch{text, {span.start, span.end, span.start, span.firstStart, span.firstStart, span.firstEnd}});
    };

    // "***both***": bold and italic, with its three-character markers; the
    // bold and italic passes leave such spans alone.
    QList<std::pair<qsizetype, qsizetype>> both;
    const auto inBoth = [&both](const auto &m) {
        for (const auto &[start, end] : both) {
            // Ends are exclusive, so spans that merely touch do not count as overlapping.
            if (m.capturedStart(0) < end && m.capturedEnd(0) > start)
                return true;
        }
        return false;
    };
    if (text.contains(u"***") || text.contains(u"___")) {
        each(p.boldItalic, [&](const QRegularExpressionMatch &m) {
            both.append({m.capturedStart(0), m.capturedEnd(0)});
            draft.apply(m.capturedStart(2), m.capturedLength(2), [](CharStyle &c) {
                c.bold = true;
                c.italic = true;
                c.ink = CharStyle::Ink::strong;
            });
            draft.markup(m.capturedStart(1), 3, active);
            draft.markup(m.capturedEnd(0) - 3, 3, active);
        });
    }
    if (text.contains(u"**") || text.contains(u"__")) {
        eachMarked(InlineSpans::strong(text), [&](const SpanMatch &m) {
            if (inBoth(m))
                return;
            draft.apply(m.capturedStart(2), m.capturedLength(2), [](CharStyle &c) {
                c.bold = true;
                c.ink = CharStyle::Ink::strong;
            });
            draft.markup(m.capturedStart(1), 2, active);
            draft.markup(m.capturedEnd(0) - 2, 2, active);
        });
    }
    if (text.contains(u'*') || text.contains(u'_')) {
        const QString trimmedLine = Text::trimWhitespace(text);
        eachMarked(InlineSpans::emphasis(text), [&](const SpanMatch &m) {
            if (inBoth(m))
                return;
            // Emphasis that fills the line, as in "*note*", gets the hint ink; within a longer
            // line it turns italic and keeps the ink it had.
            const bool wholeLine = trimmedLine == m.capturedView(0);
            draft.apply(m.capturedStart(2), m.capturedLength(2), [wholeLine](CharStyle &c) {
                c.italic = true;
                if (wholeLine)
                    c.ink = CharStyle::Ink::hint;
            });
            draft.markup(m.capturedStart(1), 1, active);
            draft.markup(m.capturedEnd(0) - 1, 1, active);
        });
    }
    if (text.contains(u"~~")) {
        eachMarked(InlineSpans::strike(text), [&](const SpanMatch &m) {
            draft.apply(m.capturedStart(2), m.capturedLength(2), [](CharStyle &c) { c.strike = true; });
            draft.markup(m.capturedStart(1), 2, active);
            draft.markup(m.capturedEnd(0) - 2, 2, active);
        });
    }
    if (text.contains(u'`')) {
        each(p.code, [&](const QRegularExpressionMatch &m) {
            // Setting font and ink here also brings back markers that an earlier pass hid inside
            // the span, so stars within code stay readable. A strike from an earlier pass is kept.
            draft.apply(m.capturedStart(2), m.capturedLength(2), [](CharStyle &c) {
                c.font = CharStyle::Font::mono;
                c.headingLevel = 0;
                c.bold = false;
                c.italic = false;
                c.ink = CharStyle::Ink::code;
                c.codeBackground = true;
            });
            draft.markup(m.capturedStart(1), 1, active);
            draft.markup(m.capturedEnd(0) - 1, 1, active);
        });
    }
    if (text.contains(u"](")) {
        eachSpan(InlineSpans::links(text), [&](const SpanMatch &m) {
            const QUrl url(m.captured(2), QUrl::StrictMode);
            // An address that QUrl rejects still looks like a link, but with index -1 its
            // characters lead to no entry in the list.
            qint16 index = -1;
            if (url.isValid()) {
                // Taken before the append, so it is the index the new entry will have.
                index = qint16(draft.style.links.size());
                draft.style.links.append({int(m.capturedStart(1)), int(m.capturedLength(1)), url, m.captured(2)});
            }
            draft.apply(m.capturedStart(1), m.capturedLength(1), [index](CharStyle &c) {
                c.ink = CharStyle::Ink::link;
                c.underline = true;
                c.link = index;
            });
            // Leaves only the label showing. In "[ab](u)" the label runs from 1 to 3, so the first
            // call takes "[" and the second the four characters from 3, "](u)".
            draft.markup(m.capturedStart(0), 1, active);
            draft.markup(m.capturedEnd(1), m.capturedEnd(0) - m.capturedEnd(1), active);
        });
    }
    if (text.contains(u"![")) {
        const QString trimmedLine = Text::trimWhitespace(text);
        eachSpan(InlineSpans::images(text), [&](const SpanMatch &m) {
            const QUrl url(m.captured(2), QUrl::StrictMode);
            const bool valid = url.isValid() && !url.isRelative();
            // Comes before the early returns, so addresses are listed for images amid text,
            // blocked ones and those on an active line too. Relative addresses are left out.
            if (valid)
                draft.style.imageUrls.append(url.toString());
            const auto grey = [&] {
                draft.apply(m.capturedStart(0), m.capturedLength(0),
                            [](CharStyle &c) { c.ink = CharStyle::Ink::secondary; });
            };
            // A picture replaces the whole line, so the image has to stand alone on it, apart from
            // blanks around it.
            if (!valid || trimmedLine != m.capturedView(0)) {
                grey();
                return;
            }
            // An empty mayLoad function means that every host is allowed.
            const bool mayLoad = !m_images.mayLoad || m_images.mayLoad(url);
            // The placeholder appears only while the line is not being edited; an active line
            // falls through to its grey source text, and the address is not queued in either case.
            if (!active && !mayLoad) {
                const InlineImage placeholder(QSizeF(qMin(m_maxImageWidth, placeholderWidth), placeholderHeight));
                draft.hide(m.capturedStart(0), m.capturedLength(0));
                ParagraphStyle paragraph;
                paragraph.minHeight = placeholder.size().height() + 12;
                draft.style.paragraph = paragraph;
                draft.style.image
                    = ImageSpan{int(m.capturedStart(0)), int(m.capturedLength(0)), placeholder, url.host()};
                return;
            }
            if (!active) {
                if (const std::optional<QImage> image = m_images.image(url)) {
                    InlineImage inlineImage(*image, m_maxImageWidth);
                    draft.hide(m.capturedStart(0), m.capturedLength(0));
                    ParagraphStyle paragraph;
                    // Reserves the scaled picture's height and 12 pixels more, since the hidden
                    // text gives the line almost no height of its own.
                    paragraph.minHeight = inlineImage.size().height() + 12;
                    draft.style.paragraph = paragraph;
                    draft.style.image
                        = ImageSpan{int(m.capturedStart(0)), int(m.capturedLength(0)), inlineImage, QString()};
                    return;
                }
            }
            grey();
            // Reached on an active line as well, so loading can begin while the source is still
            // shown. An address used on two lines may be added twice.
            if (mayLoad && m_images.needsLoad(url))
                imagesToLoad.append(url);
        });
    }
}

namespace {

// A table is laid out in columns only where its rows fit beside a margin.
bool tableFits(qreal tableWidth, qreal maxWidth)
{
    // With a page 600 wide, a table of 596 fits and one of 597 does not. Layout and
    // changesWithWidth share this test so that they agree at the limit.
    return tableWidth <= maxWidth - 4;
}

} // namespace

// Tells whether a line needs styling again at a new page width. Pictures are scaled to the width,
// so they do. Column widths come from the cell texts alone, so a laid-out table changes only when
// it stops fitting.
bool MarkdownStyler::changesWithWidth(const LineStyle &line, qreal to)
{
    if (line.image)
        return true;
    if (line.table)
        return !tableFits(line.table->width(), to);
    // A table shown as text, too wide before: it may fit the new width.
    return line.tableLine && line.tableWidth > 0 && tableFits(line.tableWidth, to);
}

// Expects every row of one table, already styled by styleLine, in order. On success each row
// receives the shared layout. On false the caller shows the table as text; the header may have
// been made bold by then, which style() resets.
bool MarkdownStyler::layoutTable(QList<Draft *> rows, const QList<QStringView> &texts) const
{
    if (rows.size() < 2 || !patterns().tableSeparator.match(texts[1]).hasMatch())
        return false;

    QList<QList<Cell>> rowCells(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        // Row 1 is the separator: its dashes are no cell text and must not widen the columns. Its
        // list stays empty, which keeps the row numbers aligned.
        if (r != 1)
            rowCells[r] = cells(texts[r]);
    }
    // Must come before measuring, as bold text is usually wider.
    for (const Cell &cell : rowCells[0]) {
        rows[0]->apply(cell.start, cell.length, [](CharStyle &c) {
            c.bold = true;
            c.ink = CharStyle::Ink::strong;
        });
    }

    qsizetype columns = 0;
    for (const QList<Cell> &list : rowCells)
        columns = qMax(columns, list.size());
    // Possible when no row has two unescaped pipes, as with a header of "|\|", which still matches
    // the table pattern.
    if (columns == 0)
        return false;

    // Widths of the cell texts as styled now (inline styles, hidden markup and
    // the header's bold included), rounded up to whole pixels.
    auto measure = [&](int r, const Cell &cell) {
        qreal width = 0;
        const QList<CharStyle> &chars = rows[r]->chars;
        int i = cell.start;
        const int end = cell.start + cell.length;
        while (i < end) {
            int j = i + 1;
            while (j < end && chars[j] == chars[i])
                ++j;
            // Measures each stretch of equal style in one call, because a width depends on the
            // font.
            width += m_metrics.width(chars[i], texts[r].mid(i, j - i));
            i = j;
        }
        return std::ceil(width);
    };
    QList<QList<qreal>> cellWidths(rows.size());
    // The minimum is the starting value, so a column of empty cells still has a width. Rows may
    // have fewer cells than there are columns.
    QList<qreal> widths(columns, tableMinColumnWidth);
    for (int r = 0; r < rows.size(); ++r) {
        for (int j = 0; j < rowCells[r].size(); ++j) {
            const Cell &cell = rowCells[r][j];
            const qreal width = cell.length > 0 ? measure(r, cell) : 0;
            cellWidths[r].append(width);
            widths[j] = qMax(widths[j], width);
        }
    }
    // Holds one more entry than there are columns. With padding P and widths 40 and 60 the edges
    // are 0, 40 + 2P and 100 + 4P, the last being the table's width.
    QList<qreal> edges{0};
    for (qreal width : widths)
        edges.append(edges.last() + width + 2 * tableCellPadding);
    if (!tableFits(edges.last(), m_maxImageWidth)) {
        // Every row remembers the width the columns ask for, so that changesWithWidth can decide
        // from any one line.
        for (Draft *row : rows)
            row->style.tableWidth = edges.last();
        return false;
    }

    ParagraphStyle rowStyle;
    rowStyle.before = 8;
    rowStyle.after = 8;
    rowStyle.lineSpacing = 0;
    rowStyle.minHeight = m_metrics.rowHeight();

    const auto layout = std::make_shared<const TableLayout>(edges);
    for (int r = 0; r < rows.size(); ++r) {
        Draft &row = *rows[r];
        row.style.table = layout;
        // The separator row stays in the text as a folded, hidden line and skips the row style
        // below.
        if (r == 1) {
            row.hide(0, texts[r].size());
            ParagraphStyle collapsed;
            collapsed.after = 0;
            collapsed.lineSpacing = 0;
            collapsed.collapsed = true;
            row.style.paragraph = collapsed;
            row.style.tableSeparator = true;
            continue;
        }
        // Hides everything between the cell texts: pipes, blanks and empty cells. This has to be
        // finished before the loop below, as hide() would reset the spacing set there.
        int from = 0;
        for (const Cell &cell : rowCells[r]) {
            if (cell.length == 0)
                continue;
            row.hide(from, cell.start - from);
            from = cell.start + cell.length;
        }
        row.hide(from, texts[r].size() - from);
        // Here x is where the previous text ended, with the hidden characters taken as having no
        // width.
        qreal x = 0;
        for (int j = 0; j < rowCells[r].size(); ++j) {
            const Cell &cell = rowCells[r][j];
            if (cell.length == 0)
                continue;
            // The hidden character before the cell, a pipe or a blank, carries the gap; it exists
            // because a cell starts after a pipe. With padding P, a first column 40 wide and a
            // text of 30 in it, the first gap is P and the second is (P + 40 + 2P) - (P + 30) = 2P
            // + 10.
            row.chars[cell.start - 1].kern = float(tableCellPadding + edges[j] - x);
            x = tableCellPadding + edges[j] + cellWidths[r][j];
        }
        row.style.paragraph = rowStyle;
    }
    return true;
}

// Takes the line with its carriage return, so that the runs cover its full length. The style is
// moved out, so the draft must not be used for its style afterwards.
LineStyle MarkdownStyler::finish(Draft &draft, QStringView line)
{
    // The carriage return of a "\r\n" line end belongs to the line end.
    if (line.endsWith(u'\r')) {
        draft.chars.append(CharStyle());
        draft.hide(draft.chars.size() - 1, 1);
    }
    // Plain runs are kept too: the view gives every character its format.
    const QList<CharStyle> &chars = draft.chars;
    // Joins neighbours with equal styles into runs that follow each other without gaps from 0. An
    // empty line gets none.
    int i = 0;
    while (i < chars.size()) {
        int j = i + 1;
        while (j < chars.size() && chars[j] == chars[i])
            ++j;
        draft.style.runs.append({i, j - i, chars[i]});
        i = j;
    }
    return std::move(draft.style);
}

// May return more lines than asked for: a table that begins by the last line is styled to its end,
// and mustContinue can carry the loop further. It is asked only beyond the last line, with the
// fence state that enters the next one.
MarkdownStyler::Result MarkdownStyler::style(const LineSource &source, int first, int last, FenceState fenceIn,
                                             const std::function<bool(int, FenceState)> &mustContinue) const
{
    Result result;
    result.first = first;
    const int count = source.lineCount();
    result.lines.reserve(qMax(0, last - first + 1));
    const bool endsWithBreak = count > 1 && source.lineText(count - 1).isEmpty();
    const int lastCharLine = endsWithBreak ? count - 2 : count - 1;
    FenceState fence = fenceIn;
    int i = first;
    while (i < count) {
        if (i > last && !(mustContinue && mustContinue(i, fence)))
            break;
        const QStringView text = lineBody(source.lineText(i));
        if (fence == FenceState::outside && isTableLine(text)) {
            // Takes in the whole run of table lines, even past the requested range.
            int end = i;
            while (end + 1 < count && isTableLine(lineBody(source.lineText(end + 1))))
                ++end;
            // One active row is enough to show the whole table as source, in the mono font and
            // without columns.
            bool active = false;
            for (int k = i; k <= end && !active; ++k)
                active = source.isActive(k);
            QList<Draft> drafts;
            QList<QStringView> texts;
            for (int k = i; k <= end; ++k) {
                texts.append(lineBody(source.lineText(k)));
                drafts.append(styleLine(texts.last(), fence, source.isActive(k), k + 1 < count, k == lastCharLine,
                                        active, result.imagesToLoad));
            }
            if (!active) {
                // The pointers are taken only once the list is complete, because appending could
                // move the drafts.
                QList<Draft *> rows;
                for (Draft &draft : drafts)
                    rows.append(&draft);
                if (!layoutTable(rows, texts)) {
                    for (Draft &draft : drafts) {
                        // Markers hidden by the inline passes get the mono font but keep their
                        // clear ink, so they are invisible yet still take up space and the typed
                        // columns keep their positions.
                        draft.apply(0, draft.chars.size(), [](CharStyle &c) {
                            c.font = CharStyle::Font::mono;
                            c.headingLevel = 0;
                            c.bold = false;
                            c.italic = false;
                        });
                    }
                }
            }
            for (int k = i; k <= end; ++k)
                result.lines.append(finish(drafts[k - i], source.lineText(k)));
            i = end + 1;
            continue;
        }
        Draft draft
            = styleLine(text, fence, source.isActive(i), i + 1 < count, i == lastCharLine, false, result.imagesToLoad);
        // Read before finish() moves the style out of the draft.
        fence = draft.style.fenceOut;
        result.lines.append(finish(draft, source.lineText(i)));
        ++i;
    }
    return result;
}

namespace {

// Serves a string as lines, split once at construction. An empty string is one empty line, and a
// final line break adds an empty last line.
class TextLines final : public LineSource
{
public:
    TextLines(const QString &text, std::optional<MarkdownStyler::Range> active) : m_text(text)
    {
        int start = 0;
        while (true) {
            const int end = int(text.indexOf(u'\n', start));
            m_starts.append(start);
            if (end < 0) {
                m_ends.append(int(text.size()));
                break;
            }
            m_ends.append(end);
            start = end + 1;
        }
        if (active) {
            for (int i = 0; i < m_starts.size(); ++i) {
                // A paragraph is active when it overlaps the active range or
                // starts where it starts (an empty last line).
                const int paragraphEnd = m_ends[i] + (i + 1 < m_starts.size() ? 1 : 0);
                // A paragraph's line break counts as part of it. In "ab\ncd" the range from 2 to 3
                // covers just the break and makes the first line active, not the second. A range
                // of length 0 overlaps nothing and marks only a paragraph that starts there.
                const bool overlaps
                    = qMax(m_starts[i], active->start) < qMin(paragraphEnd, active->start + active->length);
                if (overlaps || m_starts[i] == active->start)
                    m_active.insert(i);
            }
        }
    }

    int lineCount() const override { return int(m_starts.size()); }
    QStringView lineText(int line) const override
    {
        return QStringView(m_text).mid(m_starts[line], m_ends[line] - m_starts[line]);
    }
    bool isActive(int line) const override { return m_active.contains(line); }

private:
    // A reference, not a copy: the string has to outlive this object and stay unchanged, or the
    // stored positions no longer fit.
    const QString &m_text;
    QList<int> m_starts;
    QList<int> m_ends;
    QSet<int> m_active;
};

} // namespace

MarkdownStyler::Result MarkdownStyler::styleText(const QString &text, std::optional<Range> active) const
{
    const TextLines lines(text, active);
    return style(lines, 0, lines.lineCount() - 1, FenceState::outside, {});
}

} // namespace tavorn
