#include "pm/PMState.h"

#include "app/AppState.h"

namespace tavorn {

PMState::PMState(AppState &state) : QObject(&state), m_state(state)
{ }

void PMState::autoReviewIfNeeded(const QUuid &pageID, PageStatus status)
{
    Q_EMIT autoReviewAsked(pageID, status);
}

} // namespace tavorn
