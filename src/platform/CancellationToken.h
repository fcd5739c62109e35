#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace tavorn {

namespace detail {
class CancellationState final : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;
Q_SIGNALS:
    void cancelRequested();
};
} // namespace detail

// QCoro tasks cannot be cancelled: work that can be stopped takes one of
// these, checks isCancelled() after each co_await and aborts its reply or
// terminates its process from onCancel(). Copies share one state.
class CancellationToken
{
public:
    CancellationToken() : m_state(std::make_shared<detail::CancellationState>()) { }

    void cancel() const
    {
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        Q_EMIT m_state->cancelRequested();
    }

    bool isCancelled() const { return m_state->cancelled; }

    // Runs `callback` once on cancellation while `context` lives; at once when
    // already cancelled.
    QMetaObject::Connection onCancel(QObject *context, std::function<void()> callback) const
    {
        if (m_state->cancelled) {
            callback();
            return {};
        }
        return QObject::connect(m_state.get(), &detail::CancellationState::cancelRequested, context,
                                std::move(callback), Qt::SingleShotConnection);
    }

private:
    std::shared_ptr<detail::CancellationState> m_state;
};

} // namespace tavorn
