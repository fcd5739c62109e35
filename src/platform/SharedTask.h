#pragma once

#include "platform/Completion.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace tavorn {

namespace detail {

template <typename T> struct SharedTaskState
{
    Completion completion;
    std::optional<T> value;
    std::exception_ptr error;
};

template <> struct SharedTaskState<void>
{
    Completion completion;
    std::exception_ptr error;
};

template <typename T> QCoro::Task<void> driveInto(std::shared_ptr<SharedTaskState<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value = co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->completion.finish();
}

} // namespace detail

// A running coroutine that any number of callers can join. The first caller
// starts it with SharedTask::start(); later callers co_await join() and get
// the same result or exception. QCoro tasks admit one awaiter only, which is
// why this exists.
template <typename T = void> class SharedTask
{
public:
    SharedTask() = default;

    static SharedTask start(QCoro::Task<T> task)
    {
        SharedTask shared;
        shared.m_state = std::make_shared<detail::SharedTaskState<T>>();
        detail::driveInto(shared.m_state, std::move(task));
        return shared;
    }

    bool isValid() const { return m_state != nullptr; }
    bool isRunning() const { return m_state && !m_state->completion.isDone(); }
    bool isFinished() const { return m_state && m_state->completion.isDone(); }
    // The same run (copies of one start()).
    bool operator==(const SharedTask &) const = default;

    QCoro::Task<T> join() const
    {
        auto state = m_state; // keeps the result alive across the suspension
        if (!state->completion.isDone())
            co_await qCoro(&state->completion, &Completion::finished);
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            co_return T(*state->value); // a copy: every joiner gets the value
    }

private:
    std::shared_ptr<detail::SharedTaskState<T>> m_state;
};

} // namespace tavorn
