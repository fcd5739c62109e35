/*
 * Turns dropped texts into insight ids, skipping those that yield none, then accepts each id with
 * the given status; true means at least one id was found.
 */
#include "tasks/TasksState.h"

#include "app/AppState.h"
#include "pm/PMState.h"
#include "tasks/BoardPayload.h"

namespace tavorn {

bool TasksState::dropInsights(const QStringList &texts, PageStatus status)
{
    QList<QUuid> ids;
    for (const QString &text : texts) {
        if (const auto id = BoardPayload::insightID(text))
            ids.append(*id);
    }
    for (const QUuid &id : std::as_const(ids))
        m_state.pm().acceptInsight(id, status);
    return !ids.isEmpty();
}

} // namespace tavorn
