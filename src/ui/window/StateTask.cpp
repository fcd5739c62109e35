/*
 * Runs an action on the state without a caller awaiting it, and turns an escaping std::exception
 * into the state's error message.
 */
#include "ui/window/StateTask.h"

#include "app/AppState.h"
#include "platform/Error.h"

#include <QPointer>

namespace tavorn {

namespace {

QCoro::Task<void> run(QPointer<AppState> state, std::function<QCoro::Task<void>(AppState &)> action)
{
    if (!state)
        co_return;
    QString failure;
    try {
        co_await action(*state);
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    // The state may have been destroyed during the await, so the pointer is checked again.
    if (state && !failure.isEmpty())
        state->setErrorMessage(failure);
}

} // namespace

void startStateTask(AppState &state, std::function<QCoro::Task<void>(AppState &)> action)
{
    run(QPointer<AppState>(&state), std::move(action));
}

} // namespace tavorn
