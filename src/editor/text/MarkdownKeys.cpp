/*
 * Works out how Return, Backspace and Tab act on list items, quotes and table rows in plain
 * Markdown text. The text itself is never modified here: a handler returns either an edit, a new
 * selection, or a result that leaves the key to its ordinary behaviour or consumes it. The list
 * handlers start from currentPrefix, which parses the caret's paragraph, and tabKey tries
 * moveInTable before it looks for a list. Positions are offsets into the whole text, and the caret
 * given with an edit counts in the text after that edit.
 */
#include "editor/text/MarkdownKeys.h"

#include "platform/Text.h"

#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace tavorn::MarkdownKeys {

namespace {

const QRegularExpression &listPrefixPattern()
{
    // The task box comes before the plain bullet because alternatives are tried in order:
    // otherwise "- [ ] x" would match as "- " alone. Groups 3 and 4 take part only for numbered
    // items, which is how callers tell those apart.
    static const QRegularExpression pattern(uR"(^([ \t]*)([-*+] \[[ xX]\] |[-*+] |(\d+)([.)]) |> ))"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Without an explicit caret, it lands just after the inserted text.
TextEdit insertion(int at, const QString &text, std::optional<int> caret = std::nullopt)
{
    return {at, 0, text, {caret.value_or(at + int(text.size())), 0}};
}

bool isRow(QStringView paragraph)
{
    const QString trimmed = Text::trimWhitespace(paragraph);
    return trimmed.size() >= 2 && trimmed.startsWith(u'|') && trimmed.endsWith(u'|');
}

bool isSeparatorRow(QStringView paragraph)
{
    const QString trimmed = Text::trimWhitespace(paragraph);
    for (QChar c : trimmed) {
        if (c != u'|' && c != u'-' && c != u':' && c != u' ')
            return false;
    }
    return true;
}

} // namespace

// The end excludes the newline. Position 0 is handled apart because lastIndexOf takes -1 as the
// last character and would search the whole text.
std::pair<int, int> paragraphAt(const QString &text, int position)
{
    const int start = position > 0 ? int(text.lastIndexOf(u'\n', position - 1)) + 1 : 0;
    int end = int(text.indexOf(u'\n', position));
    if (end < 0)
        end = int(text.size());
    return {start, end};
}

std::optional<ListPrefix> currentPrefix(const QString &text, TextSelection selection, const InCode &inCode)
{
    if (selection.length != 0)
        return std::nullopt;
    const int caret = selection.location;
    // inCode is asked only about positions that hold a character, so not for a caret at the very
    // end of the text.
    if (caret < text.size() && inCode && inCode(caret))
        return std::nullopt;
    const auto [start, end] = paragraphAt(text, caret);
    const auto m = listPrefixPattern().match(QStringView(text).mid(start, end - start));
    if (!m.hasMatch())
        return std::nullopt;
    ListPrefix prefix;
    prefix.lineStart = start;
    // Counts the newline too, except in a last paragraph that has none.
    prefix.lineLength = end - start + (end < text.size() ? 1 : 0);
    prefix.length = int(m.capturedLength(0));
    prefix.indent = m.captured(1);
    prefix.marker = m.captured(2);
    if (m.capturedStart(3) >= 0) {
        bool ok = false;
        const qint64 number = m.captured(3).toLongLong(&ok);
        // Digits that do not fit a qint64 leave the number unset, and returnKey then declines to
        // continue the list.
        if (ok)
            prefix.number = number;
        prefix.delimiter = m.captured(4);
    }
    return prefix;
}

Result returnKey(const QString &text, TextSelection selection, const InCode &inCode)
{
    const auto prefix = currentPrefix(text, selection, inCode);
    if (!prefix)
        return Result::ordinary();
    const int caret = selection.location;
    const int prefixEnd = prefix->lineStart + prefix->length;
    if (caret < prefixEnd)
        return Result::ordinary();
    const int lineEnd = prefix->lineStart + prefix->lineLength;
    // Return on an item without text ends the list: the whole prefix goes, indent included, and no
    // line is added.
    if (Text::trimWhitespace(QStringView(text).mid(prefixEnd, lineEnd - prefixEnd)).isEmpty())
        return {true, TextEdit{prefix->lineStart, prefix->length, QString(), {prefix->lineStart, 0}}, std::nullopt};

    QString marker = prefix->marker;
    const bool numbered = !prefix->marker.isEmpty() && prefix->marker[0].isDigit();
    if (numbered) {
        // A number past the largest one is continued as plain text.
        if (!prefix->number || *prefix->number == std::numeric_limits<qint64>::max())
            return Result::ordinary();
        marker = QString::number(*prefix->number + 1) + prefix->delimiter + u' ';
    }
    // An item continued from a ticked one starts unticked.
    marker.replace(u"[x]"_s, u"[ ]"_s).replace(u"[X]"_s, u"[ ]"_s);
    // Text after the caret moves into the new item. With the caret at the end of "3. abc", this
    // inserts "\n4. ".
    return {true, insertion(caret, u'\n' + prefix->indent + marker), std::nullopt};
}

// Acts only with the caret right after the prefix. The marker goes but the indent stays: "  - "
// becomes two spaces, with the caret behind them.
Result backspaceKey(const QString &text, TextSelection selection, const InCode &inCode)
{
    const auto prefix = currentPrefix(text, selection, inCode);
    if (!prefix || selection.location != prefix->lineStart + prefix->length)
        return Result::ordinary();
    return {true,
            TextEdit{
                prefix->lineStart, prefix->length, prefix->indent, {prefix->lineStart + int(prefix->indent.size()), 0}},
            std::nullopt};
}

Result tabKey(const QString &text, TextSelection selection, const InCode &inCode, bool forward)
{
    if (Result table = moveInTable(text, selection, forward); table.handled)
        return table;
    const auto prefix = currentPrefix(text, selection, inCode);
    if (!prefix || prefix->marker.startsWith(u'>'))
        return Result::ordinary();
    if (forward)
        return {true, insertion(prefix->lineStart, u"  "_s, selection.location + 2), std::nullopt};
    int removed = 0;
    if (prefix->indent.startsWith(u'\t'))
        removed = 1;
    else
        removed = qMin<int>(2, int(prefix->indent.size()));
    if (removed == 0)
        return Result::consumed();
    // A caret inside the removed indent must not slip into the previous line.
    const int caret = qMax(selection.location - removed, prefix->lineStart);
    return {true, TextEdit{prefix->lineStart, removed, QString(), {caret, 0}}, std::nullopt};
}

Result moveInTable(const QString &text, TextSelection selection, bool forward)
{
    const int caret = selection.location;
    auto [start, end] = paragraphAt(text, caret);
    if (!isRow(QStringView(text).mid(start, end - start)))
        return Result::ordinary();

    // The rows around the caret's paragraph, as (start, end) pairs.
    QList<std::pair<int, int>> rows{{start, end}};
    // The position before a row's start is the newline ending the paragraph above, so paragraphAt
    // yields that paragraph.
    while (rows.first().first > 0) {
        const auto above = paragraphAt(text, rows.first().first - 1);
        if (!isRow(QStringView(text).mid(above.first, above.second - above.first)))
            break;
        rows.prepend(above);
    }
    while (rows.last().second < text.size()) {
        const auto below = paragraphAt(text, rows.last().second + 1);
        if (!isRow(QStringView(text).mid(below.first, below.second - below.first)))
            break;
        rows.append(below);
    }

    QList<int> cellStarts;
    int widest = 0;
    for (const auto &[rowStart, rowEnd] : rows) {
        const QStringView row = QStringView(text).mid(rowStart, rowEnd - rowStart);
        if (isSeparatorRow(row))
            continue;
        QList<int> pipes;
        for (int i = rowStart; i < rowEnd; ++i) {
            if (text[i] == u'|')
                pipes.append(i);
        }
        widest = qMax(widest, int(pipes.size()) - 1);
        if (pipes.size() < 2)
            continue;
        // The last pipe opens no cell. "| a | b |" has pipes at 0, 4 and 8, giving cell starts 2
        // and 6, each past one padding space.
        for (int p = 0; p + 1 < pipes.size(); ++p) {
            int cell = pipes[p] + 1;
            if (cell < text.size() && text[cell] == u' ')
                ++cell;
            cellStarts.append(cell);
        }
    }

    if (forward) {
        for (int cell : cellStarts) {
            if (cell > caret)
                return {true, std::nullopt, TextSelection{cell, 0}};
        }
        // Past the last cell, a new row as wide as the widest one is added below; at + 3 skips the
        // newline, the pipe and one space.
        const int at = rows.last().second;
        QString row = u"\n|"_s;
        for (int i = 0; i < qMax(widest, 1); ++i)
            row += u"  |"_s;
        return {true, insertion(at, row, at + 3), std::nullopt};
    }
    // Backward goes to the cell before the caret's own, not to its own start: in "| a | b |" a
    // caret at 7 gives current 6 and target 2. Both loops rely on cellStarts ascending.
    int current = caret;
    for (int cell : cellStarts) {
        if (cell <= caret)
            current = cell;
    }
    std::optional<int> target;
    for (int cell : cellStarts) {
        if (cell < current)
            target = cell;
    }
    if (target)
        return {true, std::nullopt, TextSelection{*target, 0}};
    return Result::consumed();
}

// Gives a position for bullets and task items only; numbered items and quotes have none.
std::optional<int> itemTextStart(const QString &text, int position, const InCode &inCode)
{
    if (position < text.size() && inCode && inCode(position))
        return std::nullopt;
    const auto [start, end] = paragraphAt(text, position);
    const auto m = listPrefixPattern().match(QStringView(text).mid(start, end - start));
    if (!m.hasMatch() || m.capturedStart(3) >= 0 || m.captured(2).startsWith(u'>'))
        return std::nullopt;
    return start + int(m.capturedLength(0));
}

// One character replaces another, so offsets stay the same and the selection can be passed through
// as it is.
TextEdit toggleTask(const QString &text, int boxStart, TextSelection selection)
{
    const int mark = boxStart + 1;
    const QString replacement = mark < text.size() && text[mark] == u' ' ? u"x"_s : u" "_s;
    return {mark, 1, replacement, selection};
}

} // namespace tavorn::MarkdownKeys
