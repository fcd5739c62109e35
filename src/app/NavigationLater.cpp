/*
 * Posts each navigation as a queued call on the AppState, which Qt drops if the state is destroyed
 * first. Arguments are captured by value because the caller's references may be gone when it runs.
 */
#include "app/NavigationLater.h"

#include "app/AppState.h"
#include "app/StateTask.h"

#include <QMetaObject>

namespace tavorn {

void showLater(AppState &state, const AppScreen &screen)
{
    QMetaObject::invokeMethod(
        &state, [&state, screen] { state.show(screen); }, Qt::QueuedConnection);
}

void openLater(AppState &state, const QUuid &pageID)
{
    QMetaObject::invokeMethod(
        &state, [&state, pageID] { startStateTask(state, state.open(pageID)); }, Qt::QueuedConnection);
}

void selectLater(AppState &state, const QUuid &pageID)
{
    QMetaObject::invokeMethod(
        &state, [&state, pageID] { state.setSelectedPageID(pageID); }, Qt::QueuedConnection);
}

} // namespace tavorn
