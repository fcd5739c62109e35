#pragma once

#include "model/PageStatus.h"
#include "tasks/DropColumn.h"

namespace tavorn {

class AppState;

// What both forms of a phase column share: the whole widget takes dropped
// text for its phase (dropOnPhase), and shows while a drag is over it.
class PhaseDropTarget : public DropColumn
{
    Q_OBJECT
public:
    PhaseDropTarget(AppState &state, PageStatus status, QWidget *parent);

    PageStatus status() const { return m_status; }

protected:
    AppState &state() const { return m_state; }
    bool acceptDrop(const QStringList &strings) override;

private:
    AppState &m_state;
    PageStatus m_status;
};

} // namespace tavorn
