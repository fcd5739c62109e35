#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <utility>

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

    // A token cancelled with this one or by its own cancel(): a flow that
    // belongs to a scope and can also be stopped on its own.
    CancellationToken child() const
    {
        CancellationToken made;
        made.follow(*this);
        return made;
    }

    // A token cancelled with either of these (a sheet's flow also ends with
    // the session).
    static CancellationToken either(const CancellationToken &one, const CancellationToken &other)
    {
        CancellationToken made;
        made.follow(one);
        made.follow(other);
        return made;
    }

private:
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : m_state(std::move(state)) { }

    void follow(const CancellationToken &parent) const
    {
        if (parent.isCancelled()) {
            m_state->cancelled = true;
            return;
        }
        // This token's state is the context: the link goes when it does.
        QObject::connect(parent.m_state.get(), &detail::CancellationState::cancelRequested, m_state.get(),
                         [state = std::weak_ptr(m_state)] {
                             if (const auto alive = state.lock())
                                 CancellationToken(alive).cancel();
                         });
    }

    std::shared_ptr<detail::CancellationState> m_state;
};

} // namespace tavorn
