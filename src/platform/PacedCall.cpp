/*
 * Spaces out the runs of an action with one single-shot timer and a clock started at the last run.
 * post() arms the timer for what remains of the spacing; a timed run and done() both restart the
 * clock.
 */
#include "platform/PacedCall.h"

#include <algorithm>

namespace tavorn {

PacedCall::PacedCall(QObject *context, std::chrono::milliseconds spacing, std::function<void()> action)
    : m_timer(new QTimer(context)), m_spacing(spacing), m_action(std::move(action))
{
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5% early, sooner than the spacing.
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        m_lastRun.start();
        m_action();
    });
}

PacedCall::~PacedCall()
{
    // The timer's lambda holds `this`, so the timer must not outlive this object; the pointer is
    // already null if the context deleted it.
    delete m_timer;
}

void PacedCall::post()
{
    if (!m_timer || m_timer->isActive())
        return;
    // The first post waits 0. With a spacing of 16 ms, a run 5 ms ago leaves 11 ms, and one 40 ms
    // ago leaves 0.
    const qint64 since = m_lastRun.isValid() ? m_lastRun.elapsed() : m_spacing.count();
    m_timer->start(std::chrono::milliseconds(std::max<qint64>(0, m_spacing.count() - since)));
}

void PacedCall::done()
{
    if (m_timer)
        m_timer->stop();
    m_lastRun.start();
}

} // namespace tavorn
