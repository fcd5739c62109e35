#include "start/StartDocumenting.h"

#include "app/AppState.h"
#include "pm/PMState.h"

namespace tavorn::StartDocumenting {

void fromGitHub(AppState &state)
{
    const auto product = state.selectedProduct();
    if (!product || product->githubRepo)
        return;
    // Without a repository the GitHub sheet asks for one, and linking it
    // starts the documenting.
    state.pm().setPmDocumentAfterGitHub(true);
    state.setConnecting(Service::github);
}

void fromFolder(AppState &state, const QString &folder)
{
    const auto product = state.selectedProduct();
    if (product)
        state.pm().setRepoFolder(folder, product->id);
}

} // namespace tavorn::StartDocumenting
