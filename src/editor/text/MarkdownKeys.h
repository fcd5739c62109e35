#pragma once

#include "editor/text/TextSelection.h"

#include <QString>

#include <functional>
#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// What the Markdown-aware keys do to a text, decided without a widget: the
// view applies the edit or the new selection, or lets the key do what it
// usually does.
namespace MarkdownKeys {

struct Result
{
    bool handled = false; // false: the key does what it usually does
    std::optional<TextEdit> edit;
    std::optional<TextSelection> selection; // a move without an edit

    static Result ordinary() { return {}; }
    static Result consumed() { return {true, std::nullopt, std::nullopt}; }
};

// True when the position is inside a fenced code block.
using InCode = std::function<bool(int)>;

// The list marker of the caret's paragraph: "- ", "* ", "+ " (optionally
// with a task box), "12. ", "3) " or "> " after spaces and tabs.
struct ListPrefix
{
    int lineStart = 0;
    int lineLength = 0; // the paragraph with its line break
    int length = 0; // indentation and marker
    QString indent;
    QString marker;
    std::optional<qint64> number; // none when the digits do not fit
    QString delimiter = u"."_s;
};
std::optional<ListPrefix> currentPrefix(const QString &text, TextSelection selection, const InCode &inCode);

// Return: continues a list, or ends it on an empty item.
Result returnKey(const QString &text, TextSelection selection, const InCode &inCode);
// Backspace right after a marker removes the marker and keeps the indentation.
Result backspaceKey(const QString &text, TextSelection selection, const InCode &inCode);
// Tab and Shift-Tab: table cells first, then list indentation.
Result tabKey(const QString &text, TextSelection selection, const InCode &inCode, bool forward);
// Moving between table cells; appends a row after the last cell.
Result moveInTable(const QString &text, TextSelection selection, bool forward);

// Where Home goes in a bullet or task item, whose marker is drawn: the start
// of the item's text. None outside such an item.
std::optional<int> itemTextStart(const QString &text, int position, const InCode &inCode);

// A click on a task box: "[ ]" becomes "[x]" and "[x]" or "[X]" becomes
// "[ ]"; boxStart is the position of "[". The caret stays where it was.
TextEdit toggleTask(const QString &text, int boxStart, TextSelection selection);

// The paragraph around a position: its start and its end (before the line
// break).
std::pair<int, int> paragraphAt(const QString &text, int position);

} // namespace MarkdownKeys

} // namespace tavorn
