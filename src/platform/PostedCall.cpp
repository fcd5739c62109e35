/*
 * A zero-delay timer runs the action once control returns to the event loop, and m_posted folds
 * repeated posts into one.
 */
#include "platform/PostedCall.h"

#include <QTimer>

namespace tavorn {

PostedCall::PostedCall(QObject *context, std::function<void()> action) : m_context(context), m_action(std::move(action))
{ }

void PostedCall::post()
{
    if (m_posted || !m_context)
        return;
    // Only done() clears this, so later posts are ignored until the action calls it.
    m_posted = true;
    QTimer::singleShot(0, m_context.data(), [this] {
        if (m_posted)
            m_action();
    });
}

} // namespace tavorn
