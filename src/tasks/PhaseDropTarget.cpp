/*
 * Binds a drop column to one phase, passing the strings it is given to dropOnPhase with that
 * status.
 */
#include "tasks/PhaseDropTarget.h"

#include "tasks/PhaseDrop.h"

namespace tavorn {

PhaseDropTarget::PhaseDropTarget(AppState &state, PageStatus status, QWidget *parent)
    : DropColumn(parent), m_state(state), m_status(status)
{ }

bool PhaseDropTarget::acceptDrop(const QStringList &strings)
{
    return dropOnPhase(m_state, m_status, strings);
}

} // namespace tavorn
