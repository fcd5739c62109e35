#include "github/GitHubFeature.h"

#include "app/AppState.h"

namespace tavorn {

GitHubFeature::GitHubFeature(AppState &state) : QObject(&state), m_state(state)
{ }

QCoro::Task<void> GitHubFeature::checkGitHub(bool)
{
    // Releases are read once repositories can be connected.
    co_return;
}

} // namespace tavorn
