#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"

namespace tavorn {

ConnectionsState::ConnectionsState(AppState &state) : QObject(&state), m_state(state)
{ }

} // namespace tavorn
