#include "github/GitHubFeature.h"

#include "app/AppState.h"

namespace tavorn {

GitHubFeature::GitHubFeature(AppState &state) : QObject(&state), m_state(state) {}

} // namespace tavorn
