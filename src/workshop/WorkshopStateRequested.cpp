// Requested changes: small changes to the code asked for in a sentence,
// filed as spec pages that begin with a marker line.
#include "workshop/WorkshopState.h"

#include "app/AppState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QString WorkshopState::changeMarker = u"> Cambio pedido a Tavorn."_s;

bool WorkshopState::isChange(const PageSummary &page) const
{
    const std::optional<LocalPage> local = m_state.localPage(page.id);
    return local && local->content.startsWith(changeMarker);
}

} // namespace tavorn
