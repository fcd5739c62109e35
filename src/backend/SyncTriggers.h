#pragma once

#include "platform/ActivationMonitor.h"
#include "platform/Clock.h"
#include "platform/NetworkMonitor.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace tavorn {

// What starts a sync pass besides direct calls, while a session lives: the
// network path coming back (offline, then online), a repeating 60 s timer
// and the application becoming active. The first path report after start
// starts nothing, nor do reports that stay online. Everything happens on the
// main thread; stop() (or destruction) ends all three.
class SyncTriggers final : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;

    static constexpr std::chrono::seconds interval{60};

    // Starts at once. `action` must not throw; its task is not awaited.
    SyncTriggers(Action action, std::unique_ptr<NetworkMonitor> monitor, ActivationMonitor &activation, Clock &clock,
                 QObject *parent = nullptr);
    ~SyncTriggers() override;

    void stop();

    NetworkMonitor &monitor() const { return *m_monitor; }
    bool wasOnline() const { return m_wasOnline; }

private:
    void pathReported(bool online);
    void run();

    Action m_action;
    std::unique_ptr<NetworkMonitor> m_monitor;
    std::unique_ptr<ClockTimer> m_timer;
    QMetaObject::Connection m_observer;
    bool m_wasOnline = true;
};

} // namespace tavorn
