/*
 * Each public function scans the text once from left to right and returns its spans in order,
 * keeping no state between calls. Before the scan it builds tables giving, for each position, the
 * next place where a span could close or must stop, so an opener is judged by a few lookups. A
 * span found moves the scan past its end, while a failed opener moves it by one character. Strong
 * and strike share one scanner, links and images another, and emphasis has its own. The functions
 * don't know of each other's results: `**[a](b)**` is reported both as strong and as a link.
 */
#include "editor/text/InlineSpans.h"

#include <QChar>

#include <array>
#include <optional>

namespace tavorn {

namespace {

// Lies above the last Unicode code point, so no character in the text can equal it.
constexpr char32_t none = 0xFFFFFFFF;

// The code point that ends just before `pos`, or `none` at the start.
char32_t codePointBefore(QStringView text, qsizetype pos)
{
    if (pos <= 0)
        return none;
    const QChar last = text[pos - 1];
    // A surrogate without its partner falls through and is returned as its own value.
    if (last.isLowSurrogate() && pos >= 2 && text[pos - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[pos - 2], last);
    return last.unicode();
}

// The code point that starts at `pos`, or `none` past the end.
char32_t codePointAt(QStringView text, qsizetype pos)
{
    if (pos >= text.size())
        return none;
    const QChar first = text[pos];
    if (first.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[pos + 1]);
    return first.unicode();
}

// White space and word characters as Unicode-aware patterns read them.
bool isSpace(char32_t c)
{
    // `none` is neither space nor word here, so the edges of the text don't stop a marker beside
    // them from opening or closing.
    return c != none && (QChar::isSpace(c) || c == 0x180E);
}

bool isWord(char32_t c)
{
    return c != none && (c == u'_' || QChar::isLetterOrNumber(c));
}

bool isMarker(char32_t c)
{
    return c == u'*' || c == u'_';
}

// For every position p, the first position at or after p where `holds` is
// true (text.size() when there is none). Built right to left in one pass.
template <typename Predicate> QList<qsizetype> nextWhere(QStringView text, Predicate holds)
{
    const qsizetype n = text.size();
    // The extra entry at n starts the right-to-left pass and makes a lookup at the very end of the
    // text valid.
    QList<qsizetype> next(n + 1, n);
    for (qsizetype p = n - 1; p >= 0; --p)
        next[p] = holds(p) ? p : next[p + 1];
    return next;
}

QList<qsizetype> nextBreak(QStringView text)
{
    return nextWhere(text, [&](qsizetype p) { return text[p] == u'\n'; });
}

// `mm` text `mm` for each doubled marker given: the text starts and ends
// with a character other than white space.
QList<InlineSpan> doubled(QStringView text, std::initializer_list<QChar> markers)
{
    QList<InlineSpan> spans;
    const qsizetype n = text.size();
    // Room for two markers, so callers may pass no more than that.
    std::array<QList<qsizetype>, 2> closers;
    std::array<QChar, 2> kinds{};
    int kindCount = 0;
    for (QChar marker : markers) {
        const QChar pair[2] = {marker, marker};
        if (!text.contains(QStringView(pair, 2)))
            continue;
        kinds[kindCount] = marker;
        // A closer is the first character of a pair with no white space before it.
        closers[kindCount] = nextWhere(text, [&](qsizetype k) {
            return k + 1 < n && text[k] == marker && text[k + 1] == marker && k >= 1
                && !isSpace(codePointBefore(text, k));
        });
        ++kindCount;
    }
    if (kindCount == 0)
        return spans;
    const QList<qsizetype> lineBreak = nextBreak(text);
    qsizetype i = 0;
    while (i + 1 < n) {
        int kind = -1;
        for (int k = 0; k < kindCount; ++k)
            if (text[i] == kinds[k] && text[i + 1] == kinds[k])
                kind = k;
        if (kind >= 0 && i + 2 < n && !isSpace(codePointAt(text, i + 2))) {
            // Searching from i + 3 leaves at least one character inside, and i + 2 < n keeps the
            // index within the table. In `**a**` the closer is at 3, giving the span 0 to 5 with
            // its text from 2 to 3.
            const qsizetype close = closers[kind][i + 3];
            // A line break before the closer rules the span out.
            if (close < n && close <= lineBreak[i + 2]) {
                spans.append({i, close + 2, i + 2, close, 0, 0});
                i = close + 2;
                continue;
            }
        }
        ++i;
    }
    return spans;
}

// `[label](address)` from `open`, the `[`; the label starts at `labelStart`
// and may be empty when `emptyLabel`.
std::optional<InlineSpan> linkAt(QStringView text, qsizetype open, qsizetype labelStart, bool emptyLabel,
                                 const QList<qsizetype> &labelEnd, const QList<qsizetype> &addressEnd)
{
    const qsizetype n = text.size();
    if (labelStart > n)
        return std::nullopt;
    // The label runs to the first `]`, so it may itself hold a `[`. Meeting a line break first
    // means no link.
    const qsizetype close = labelEnd[labelStart];
    if (close >= n || text[close] != u']' || (!emptyLabel && close == labelStart))
        return std::nullopt;
    if (close + 1 >= n || text[close + 1] != u'(')
        return std::nullopt;
    const qsizetype addressStart = close + 2;
    // The check above leaves close + 2 at most n, a valid index. In `[a](b)` the label is 1 to 2,
    // the address 4 to 5 and the span 0 to 6.
    const qsizetype end = addressEnd[addressStart];
    if (end >= n || text[end] != u')' || end == addressStart)
        return std::nullopt;
    return InlineSpan{open, end + 1, labelStart, close, addressStart, end};
}

// `opens` decides whether a span starts at a position, and an empty result moves the scan on by
// one.
template <typename Opens> QList<InlineSpan> bracketed(QStringView text, Opens opens)
{
    QList<InlineSpan> spans;
    if (!text.contains(u"]("))
        return spans;
    const QList<qsizetype> labelEnd = nextWhere(text, [&](qsizetype p) { return text[p] == u']' || text[p] == u'\n'; });
    const QList<qsizetype> addressEnd
        = nextWhere(text, [&](qsizetype p) { return text[p] == u')' || isSpace(text[p].unicode()); });
    qsizetype i = 0;
    while (i < text.size()) {
        if (const std::optional<InlineSpan> span = opens(i, labelEnd, addressEnd)) {
            spans.append(*span);
            i = span->end;
        } else {
            ++i;
        }
    }
    return spans;
}

} // namespace

namespace InlineSpans {

QList<InlineSpan> strong(QStringView text)
{
    // Both markers go through one scan, so a `__` pair inside a `**` span is not reported
    // separately.
    return doubled(text, {u'*', u'_'});
}

QList<InlineSpan> strike(QStringView text)
{
    return doubled(text, {u'~'});
}

QList<InlineSpan> emphasis(QStringView text)
{
    QList<InlineSpan> spans;
    if (!text.contains(u'*') && !text.contains(u'_'))
        return spans;
    const qsizetype n = text.size();
    const auto closerOf = [&](QChar marker) {
        return nextWhere(text, [&](qsizetype k) {
            if (text[k] != marker)
                return false;
            const char32_t before = codePointBefore(text, k);
            const char32_t after = codePointAt(text, k + 1);
            // In `*a*b` the second star can't close because a word character follows it. The test
            // on `after` needs no check for `none`, since a marker ending the text may close.
            return before != none && !isSpace(before) && !isMarker(before) && !isMarker(after) && !isWord(after);
        });
    };
    const QList<qsizetype> starCloser = closerOf(u'*');
    const QList<qsizetype> underscoreCloser = closerOf(u'_');
    const QList<qsizetype> lineBreak = nextBreak(text);
    qsizetype i = 0;
    while (i + 1 < n) {
        const QChar marker = text[i];
        if (isMarker(marker.unicode())) {
            const char32_t before = codePointBefore(text, i);
            const char32_t first = codePointAt(text, i + 1);
            // This keeps `a_b_c` plain, as its first underscore follows a letter. `**a**` gives
            // nothing either, each star being next to another or to a letter on the wrong side.
            if (!isMarker(before) && !isWord(before) && !isSpace(first) && !isMarker(first)) {
                // Starting at i + 2 keeps the text non-empty: `*a*` closes at 2, giving the span 0
                // to 3.
                const qsizetype close = (marker == u'*' ? starCloser : underscoreCloser)[i + 2];
                if (close < n && close <= lineBreak[i + 1]) {
                    spans.append({i, close + 1, i + 1, close, 0, 0});
                    i = close + 1;
                    continue;
                }
            }
        }
        ++i;
    }
    return spans;
}

QList<InlineSpan> links(QStringView text)
{
    return bracketed(text, [&](qsizetype i, const QList<qsizetype> &labelEnd, const QList<qsizetype> &addressEnd) {
        // The `[` of an image is passed over here, so its label and address are not also taken for
        // a link.
        if (text[i] != u'[' || (i > 0 && text[i - 1] == u'!'))
            return std::optional<InlineSpan>();
        return linkAt(text, i, i + 1, false, labelEnd, addressEnd);
    });
}

QList<InlineSpan> images(QStringView text)
{
    return bracketed(text, [&](qsizetype i, const QList<qsizetype> &labelEnd, const QList<qsizetype> &addressEnd) {
        if (text[i] != u'!' || i + 1 >= text.size() || text[i + 1] != u'[')
            return std::optional<InlineSpan>();
        // The label starts after both opening characters. `![](a)` gives an empty label at 2 and
        // the address 4 to 5.
        return linkAt(text, i, i + 2, true, labelEnd, addressEnd);
    });
}

} // namespace InlineSpans

} // namespace tavorn
