/*
 * Keeps the busy flag and error of a connect form's attempt, signalling only after both are set,
 * so a listener sees them in step.
 */
#include "services/connections/ConnectFormModel.h"

#include "platform/Error.h"

namespace tavorn {

void ConnectFormModel::startAttempt()
{
    m_working = true;
    m_error.reset();
    Q_EMIT changed();
}

void ConnectFormModel::endAttempt(std::optional<QString> failure)
{
    m_working = false;
    m_error = std::move(failure);
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> ConnectFormModel::failureOf(QCoro::Task<void> attempt)
{
    try {
        co_await std::move(attempt);
    } catch (const std::exception &error) {
        // Only a std::exception becomes a sentence; anything else thrown passes on to the awaiting
        // caller.
        co_return messageOf(error);
    }
    co_return std::nullopt;
}

} // namespace tavorn
