#include "workshop/WorkshopState.h"

#include "app/AppState.h"

namespace tavorn {

WorkshopState::WorkshopState(AppState &state) : QObject(&state), m_state(state)
{ }

} // namespace tavorn
