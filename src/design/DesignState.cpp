#include "design/DesignState.h"

#include "app/AppState.h"

namespace tavorn {

DesignState::DesignState(AppState &state) : QObject(&state), m_state(state)
{ }

} // namespace tavorn
