#pragma once

#include <QString>

namespace tavorn {

class AppState;

// How the start views set the product manager documenting the selected
// product: from its GitHub repository (asking for one to be linked first)
// or from a folder of this computer. Started in the background; progress
// and failures show in the visible job.
namespace StartDocumenting {

void fromGitHub(AppState &state);
void fromFolder(AppState &state, const QString &folder);

} // namespace StartDocumenting

} // namespace tavorn
