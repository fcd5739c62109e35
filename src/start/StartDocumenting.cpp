#include "start/StartDocumenting.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "pm/PMState.h"

namespace tavorn::StartDocumenting {

void fromGitHub(AppState &state)
{
    // Without a repository the GitHub sheet asks for one, and linking it
    // starts the documenting.
    startStateTask(state, state.pm().documentFromGitHub());
}

void fromFolder(AppState &state, const QString &folder)
{
    startStateTask(state, state.pm().documentProduct(folder));
}

} // namespace tavorn::StartDocumenting
