/*
 * Implements the clock twice: over QTimer and the current UTC time, and over a stored time that
 * moves only when told. sleep() relies on createTimer() alone, so it works with either.
 * ManualClock and its timers hold raw pointers to each other: a timer joins the clock's list when
 * built and leaves it when destroyed, and a clock that goes first clears the timers' pointers to
 * it.
 */
#include "platform/Clock.h"

#include <QCoroSignal>
#include <QTimer>

#include <algorithm>

namespace tavorn {

QCoro::Task<void> Clock::sleep(std::chrono::milliseconds delay)
{
    // Held in the coroutine's frame, so the timer lives through the wait.
    std::unique_ptr<ClockTimer> timer = createTimer();
    timer->start(delay);
    co_await qCoro(timer.get(), &ClockTimer::timeout);
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

namespace {

class SystemTimer final : public ClockTimer
{
public:
    SystemTimer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The flag is read again here because setSingleShot() may have been called after
            // start(), when the QTimer was already set to repeat.
            if (isSingleShot())
                m_timer.stop();
            Q_EMIT timeout();
        });
    }

    void start(std::chrono::milliseconds interval) override
    {
        m_timer.setSingleShot(isSingleShot());
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<ClockTimer> SystemClock::createTimer()
{
    return std::make_unique<SystemTimer>();
}

class ManualClock::Timer final : public ClockTimer
{
public:
    explicit Timer(ManualClock *clock) : m_clock(clock) { m_clock->m_timers.append(this); }
    ~Timer() override
    {
        if (m_clock)
            m_clock->m_timers.removeOne(this);
    }

    void start(std::chrono::milliseconds interval) override
    {
        m_interval = interval;
        // Once the clock is gone there is no time to count from, and a start leaves the timer
        // inactive.
        m_deadline = m_clock ? m_clock->m_now.addMSecs(interval.count()) : QDateTime();
        m_active = m_clock != nullptr;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    ManualClock *m_clock;
    std::chrono::milliseconds m_interval{0};
    QDateTime m_deadline;
    bool m_active = false;
};

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start))
{ }

ManualClock::~ManualClock()
{
    for (Timer *timer : std::as_const(m_timers))
        timer->m_clock = nullptr;
}

std::unique_ptr<ClockTimer> ManualClock::createTimer()
{
    return std::make_unique<Timer>(this);
}

int ManualClock::activeTimerCount() const
{
    return int(std::count_if(m_timers.cbegin(), m_timers.cend(), [](const Timer *t) { return t->m_active; }));
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const QDateTime target = m_now.addMSecs(by.count());
    for (;;) {
        // The earliest due timer; firing one may start, stop or delete others.
        Timer *next = nullptr;
        for (Timer *timer : std::as_const(m_timers)) {
            // The strict comparison lets the timer created first win when deadlines are equal.
            if (timer->m_active && timer->m_deadline <= target && (!next || timer->m_deadline < next->m_deadline))
                next = timer;
        }
        if (!next)
            break;
        // setNow() may have moved the time past this deadline; the maximum keeps it from stepping
        // back.
        m_now = std::max(m_now, next->m_deadline);
        // The state is settled before the signal, as a slot may restart or delete the timer. A
        // repeating timer of 100 ms under advance(250) fires at 100 and 200 and is left due at
        // 300. A repeating interval of zero would stay due forever and never end the loop, so it
        // fires once.
        if (next->isSingleShot() || next->m_interval.count() <= 0)
            next->m_active = false;
        else
            next->m_deadline = next->m_deadline.addMSecs(next->m_interval.count());
        Q_EMIT next->timeout();
    }
    m_now = target;
}

} // namespace tavorn
