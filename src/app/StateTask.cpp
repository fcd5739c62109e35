#include "app/StateTask.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"

namespace tavorn {

void startStateTask(AppState &state, QCoro::Task<void> task)
{
    // The handler runs only while the state lives.
    startDetached(&state, std::move(task),
                  [&state](const std::exception &error) { state.setErrorMessage(messageOf(error)); });
}

} // namespace tavorn
