#include "platform/RepeatingRefresh.h"

#include "platform/Clock.h"

namespace tavorn {

void refreshEvery(QObject *owner, Clock &clock, std::chrono::milliseconds interval, std::function<void()> refresh)
{
    std::unique_ptr<ClockTimer> timer = clock.createTimer();
    timer->setSingleShot(false);
    QObject::connect(timer.get(), &ClockTimer::timeout, owner, std::move(refresh));
    timer->start(interval);
    // The owner's children go with it, the timer among them.
    timer.release()->setParent(owner);
}

} // namespace tavorn
