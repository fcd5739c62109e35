#include "app/StateTask.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "platform/DetachedTask.h"

namespace tavorn {

void startStateTask(AppState &state, QCoro::Task<void> task)
{
    // The handler runs only while the state lives.
    startDetached(&state, std::move(task),
                  [&state](const std::exception &error) { state.sheets().setErrorMessage(messageOf(error)); });
}

} // namespace tavorn
