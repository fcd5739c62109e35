#include "start/ProjectState.h"

#include "app/AppState.h"

namespace tavorn {

ProjectState::ProjectState(AppState &state) : QObject(&state), m_state(state)
{ }

} // namespace tavorn
