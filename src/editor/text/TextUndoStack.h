#pragma once

#include "editor/text/TextSelection.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// The editor's own undo history of text changes. The document's own undo
// is off because styling writes block formats, which would land there.
// Typing runs merge into one step, as in any editor; every command is a step
// of its own.
class TextUndoStack final
{
public:
    struct Step
    {
        int start = 0;
        QString removed;
        QString inserted;
        TextSelection before;
        TextSelection after;
        bool typing = false;
    };

    void record(Step step);
    // The next typed change starts a step of its own (the caret moved).
    void breakTyping() { m_mergeable = false; }
    void clear();

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < m_steps.size(); }
    // The step to revert / to apply again; the stack moves past it.
    std::optional<Step> undo();
    std::optional<Step> redo();

private:
    QList<Step> m_steps;
    qsizetype m_position = 0;
    bool m_mergeable = false;
};

} // namespace tavorn
