#pragma once

#include <QList>
#include <QStringView>

namespace tavorn {

// Where an inline construct sits in a line: the whole span, from the opening
// marker to past the closing one, and up to two parts inside it (the text
// between emphasis markers; a link's label and address).
struct InlineSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype firstStart = 0;
    qsizetype firstEnd = 0;
    qsizetype secondStart = 0;
    qsizetype secondEnd = 0;

    bool operator==(const InlineSpan &) const = default;
};

// Finds the inline Markdown of a line in one pass each, whatever the line
// holds. A backtracking pattern for the same rules takes quadratic time on a
// long line of openers that are never closed (100,000 `*` froze the editor
// for seconds); here every opener finds its closer through a table of the
// next closer after each position.
//
// The rules, leftmost first, spans never overlapping:
// - strong: `**x**` or `__x__`, the text non-empty, not starting or ending
//   with white space;
// - emphasis: `*x*` or `_x_`, the markers not inside a word or a run of
//   markers, the text not starting or ending with white space or a marker;
// - strike: `~~x~~`, as strong;
// - link: `[label](address)` not after `!`, the label without `]`, the
//   address without `)` or white space, neither empty;
// - image: `![label](address)`, the label may be empty.
// No span crosses a line break.
namespace InlineSpans {

QList<InlineSpan> strong(QStringView text);
QList<InlineSpan> emphasis(QStringView text);
QList<InlineSpan> strike(QStringView text);
QList<InlineSpan> links(QStringView text);
QList<InlineSpan> images(QStringView text);

} // namespace InlineSpans

} // namespace tavorn
