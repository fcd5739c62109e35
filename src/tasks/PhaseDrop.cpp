/*
 * Turns dropped strings into state changes, trying them as insights first and as page ids after
 * that.
 */
#include "tasks/PhaseDrop.h"

#include "app/AppState.h"
#include "tasks/BoardPayload.h"
#include "tasks/TasksState.h"

namespace tavorn {

bool dropOnPhase(AppState &state, PageStatus status, const QStringList &strings)
{
    if (state.tasks().dropInsights(strings, status))
        return true;
    QList<QUuid> ids;
    for (const QString &text : strings) {
        if (const auto id = BoardPayload::pageID(text))
            ids.append(*id);
    }
    if (ids.isEmpty())
        return false;
    for (const QUuid &id : std::as_const(ids)) {
        // A page already in this phase is skipped, so dropping it back changes nothing but still
        // counts as accepted.
        const auto page = state.localPage(id);
        if (!page || page->status != status)
            state.setStatus(status, id);
    }
    return true;
}

} // namespace tavorn
