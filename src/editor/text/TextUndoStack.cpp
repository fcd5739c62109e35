/*
 * Steps live in one list split at m_position: those below it can be undone, those from it on
 * redone, and record() drops the latter.
 */
#include "editor/text/TextUndoStack.h"

namespace tavorn {

void TextUndoStack::record(Step step)
{
    m_steps.resize(m_position);
    if (step.typing && m_mergeable && !m_steps.isEmpty() && m_steps.last().typing) {
        Step &last = m_steps.last();
        // "b" typed at 5 after "a" at 4 joins it, as 5 == 4 + 1.
        const bool insertsAfter = step.removed.isEmpty() && last.removed.isEmpty()
            && step.start == last.start + last.inserted.size() && !step.inserted.contains(u'\n');
        // Backspace runs leftwards: one character removed at 6 after one at 7 fits 6 + 1 == 7, so
        // it goes in front.
        const bool deletesBefore
            = step.inserted.isEmpty() && last.inserted.isEmpty() && step.start + step.removed.size() == last.start;
        if (insertsAfter) {
            last.inserted += step.inserted;
            last.after = step.after;
            return;
        }
        if (deletesBefore) {
            last.removed.prepend(step.removed);
            last.start = step.start;
            last.after = step.after;
            return;
        }
    }
    m_mergeable = step.typing && !step.inserted.contains(u'\n');
    m_steps.append(std::move(step));
    m_position = m_steps.size();
}

void TextUndoStack::clear()
{
    m_steps.clear();
    m_position = 0;
    m_mergeable = false;
}

std::optional<TextUndoStack::Step> TextUndoStack::undo()
{
    if (!canUndo())
        return std::nullopt;
    // Typing after an undo must not grow the older step now on top.
    m_mergeable = false;
    return m_steps[--m_position];
}

std::optional<TextUndoStack::Step> TextUndoStack::redo()
{
    if (!canRedo())
        return std::nullopt;
    m_mergeable = false;
    return m_steps[m_position++];
}

} // namespace tavorn
