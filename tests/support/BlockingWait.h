#pragma once

#include "platform/Error.h"
#include "platform/SharedTask.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// Runs an event loop until the task finishes, then returns its value or
// rethrows its exception; throws TimeoutError when it takes longer than
// `timeout`. For tests and benchmarks: the application never blocks.
template <typename T> T blockingWait(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto state = std::make_shared<detail::SharedTaskState<T>>();
    detail::driveInto(state, std::move(task));
    if (!state->completion.isDone()) {
        QEventLoop loop;
        QObject::connect(&state->completion, &Completion::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!state->completion.isDone())
        throw TimeoutError(u"La espera ha superado %1 ms."_s.arg(timeout.count()));
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace tavorn::test
