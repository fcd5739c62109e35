/*
 * Ties the object to its AppState parent and makes a change of selected product update the loading
 * flag before the loops restart.
 */
#include "services/production/ProductionState.h"

#include "app/AppState.h"

namespace tavorn {

ProductionState::ProductionState(AppState &state) : QObject(&state), m_state(state)
{
    connect(&state, &AppState::selectedProductIDChanged, this, &ProductionState::showLoading);
    connect(&state, &AppState::selectedProductIDChanged, this, &ProductionState::restartLoops);
}

ProductionState::~ProductionState() = default;

} // namespace tavorn
