#pragma once

#include "backend/SupabaseError.h"
#include "platform/NetworkError.h"

#include <QCoroTask>
#include <QString>

#include <type_traits>

namespace tavorn {

using namespace Qt::StringLiterals;

// The error an action throws in place of a missing connection:
// "<action> necesita conexión a internet.", status 0 and no code.
inline SupabaseError offlineError(const QString &action)
{
    return SupabaseError::http(0, std::nullopt, action + u" necesita conexión a internet."_s);
}

// Awaits `body` (already running: tasks are eager) and words an offline
// failure with `action`; every other error passes unchanged.
template <typename T> QCoro::Task<T> needingConnection(QString action, QCoro::Task<T> body)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(body);
        else
            co_return co_await std::move(body);
    } catch (const std::exception &error) {
        if (isOffline(error))
            throw offlineError(action);
        throw;
    }
}

} // namespace tavorn
