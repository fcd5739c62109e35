#include "tasks/TasksState.h"

#include "app/AppState.h"

namespace tavorn {

TasksState::TasksState(AppState &state) : QObject(&state), m_state(state)
{ }

} // namespace tavorn
