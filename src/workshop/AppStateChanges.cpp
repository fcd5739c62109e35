// Requested changes: small changes to the code asked for in a sentence,
// filed as spec pages that begin with a marker line.
#include "app/AppState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QString AppState::changeMarker = u"> Cambio pedido a Tavorn."_s;

bool AppState::isChange(const PageSummary &page) const
{
    const std::optional<LocalPage> local = localPage(page.id);
    return local && local->content.startsWith(changeMarker);
}

} // namespace tavorn
