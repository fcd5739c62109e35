#pragma once

#include "platform/Error.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace tavorn {

// What a task nobody awaits does with a failure it lets escape.
using FailureHandler = std::function<void(const std::exception &)>;

// A handler that writes `Tavorn: <what>: <message>` to the log: for work whose
// failure has no screen to go to (quitting, a sync started by the menu).
FailureHandler logFailure(QString what);

namespace detail {

template <typename T> struct IsTask : std::false_type
{ };
template <typename T> struct IsTask<QCoro::Task<T>> : std::true_type
{ };

template <typename F>
concept TaskAction = std::invocable<F &> && IsTask<std::invoke_result_t<F &>>::value;

void reportDetachedFailure(const QPointer<QObject> &context, bool hasContext, const FailureHandler &onFailure,
                           std::exception_ptr failure);

template <typename T>
QCoro::Task<void> awaitDetached(QPointer<QObject> context, bool hasContext, QCoro::Task<T> task,
                                FailureHandler onFailure)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportDetachedFailure(context, hasContext, onFailure, failure);
}

// The action lives in this frame, so a coroutine lambda keeps its captures
// until its task ends (a temporary lambda loses them at its first suspension).
template <TaskAction F>
QCoro::Task<void> runDetached(QPointer<QObject> context, bool hasContext, F action, FailureHandler onFailure)
{
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportDetachedFailure(context, hasContext, onFailure, failure);
}

} // namespace detail

// Starts work that nobody awaits (a click, a timer, a signal) and hands a
// failure it lets escape to `onFailure`, which runs only while `context`
// lives: a failure after the context has gone has nobody left to tell. With
// no context the handler always runs. An exception in a task nobody awaits is
// lost otherwise.
//
// `work` is either a running task (tasks are eager) or a callable that gives
// one; a callable is kept alive until its task ends.
template <typename T> void startDetached(QObject *context, QCoro::Task<T> work, FailureHandler onFailure)
{
    detail::awaitDetached(QPointer<QObject>(context), context != nullptr, std::move(work), std::move(onFailure));
}

template <detail::TaskAction F> void startDetached(QObject *context, F work, FailureHandler onFailure)
{
    detail::runDetached(QPointer<QObject>(context), context != nullptr, std::move(work), std::move(onFailure));
}

} // namespace tavorn
