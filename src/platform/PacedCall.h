#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tavorn {

// Runs an action on the next turn of the event loop, however often it is
// posted before then, and never sooner than `spacing` after its last run:
// a stream of changes (a reply written event by event) redraws a view at
// most once a frame instead of once an event. A run made directly in
// between (the action calls done() first) drops the posted one and counts
// as the last run. The action runs only while `context` lives.
class PacedCall
{
public:
    PacedCall(QObject *context, std::chrono::milliseconds spacing, std::function<void()> action);
    ~PacedCall();
    PacedCall(const PacedCall &) = delete;
    PacedCall &operator=(const PacedCall &) = delete;

    void post();
    void done();

private:
    QPointer<QTimer> m_timer;
    std::chrono::milliseconds m_spacing;
    std::function<void()> m_action;
    QElapsedTimer m_lastRun;
};

} // namespace tavorn
