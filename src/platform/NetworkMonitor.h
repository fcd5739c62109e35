#pragma once

#include <QObject>

#include <memory>

namespace tavorn {

// Reports whether the network path is usable. Reports arrive on the main
// thread; the first one comes soon after start(). What the system says is
// only a hint (it may report online on a closed network): requests still
// decide for themselves.
class NetworkMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;

    // The system's monitor.
    static std::unique_ptr<NetworkMonitor> createSystem();

Q_SIGNALS:
    void pathChanged(bool online);
};

// A monitor that tests drive by hand.
class ManualNetworkMonitor final : public NetworkMonitor
{
    Q_OBJECT
public:
    using NetworkMonitor::NetworkMonitor;

    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const { return m_running; }

    // Delivers a report, as the system would, while running.
    void report(bool online)
    {
        if (m_running)
            Q_EMIT pathChanged(online);
    }

private:
    bool m_running = false;
};

} // namespace tavorn
