#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <memory>

namespace tavorn {

// A timer made by a Clock: a QTimer on the system clock, a deadline that
// ManualClock::advance() fires in tests.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

Q_SIGNALS:
    void timeout();

private:
    bool m_singleShot = true;
};

// The time source of every debounce, timer and time stamp, so tests can move
// time by hand.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Single-shot until told otherwise.
    virtual std::unique_ptr<ClockTimer> createTimer() = 0;

    // Resumes after `delay` on this clock.
    QCoro::Task<void> sleep(std::chrono::milliseconds delay);

    // The real clock, shared by the whole application.
    static Clock &system();
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    std::unique_ptr<ClockTimer> createTimer() override;
};

// Time stands still until advance(); timers whose deadline is passed fire in
// deadline order, each seeing now() at its own deadline.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime::fromMSecsSinceEpoch(1714557600000LL, Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    std::unique_ptr<ClockTimer> createTimer() override;

    void advance(std::chrono::milliseconds by);
    void setNow(const QDateTime &now) { m_now = now; }
    int activeTimerCount() const;

private:
    class Timer;
    friend class Timer;
    QDateTime m_now;
    QList<Timer *> m_timers;
};

} // namespace tavorn
