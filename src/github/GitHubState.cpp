/*
 * Hands the object to the AppState as a QObject child, which then deletes it.
 */
#include "github/GitHubState.h"

#include "app/AppState.h"

namespace tavorn {

GitHubState::GitHubState(AppState &state) : QObject(&state), m_state(state) {}

} // namespace tavorn
