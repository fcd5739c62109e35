/*
 * Funnels three signals into run(), which starts the action detached and logs its failure. Timer
 * ticks and activations reach run() directly, while path reports first pass through
 * pathReported(), which compares them with the last one.
 */
#include "backend/SyncTriggers.h"

#include "platform/DetachedTask.h"

using namespace Qt::StringLiterals;

namespace tavorn {

SyncTriggers::SyncTriggers(Action action, std::unique_ptr<NetworkMonitor> monitor, ActivationMonitor &activation,
                           Clock &clock, QObject *parent)
    : QObject(parent), m_action(std::move(action)), m_monitor(std::move(monitor)), m_timer(clock.createTimer())
{
    // Connected before start(), so a report made while starting is not lost.
    connect(m_monitor.get(), &NetworkMonitor::pathChanged, this, &SyncTriggers::pathReported);
    m_monitor->start();

    m_timer->setSingleShot(false);
    connect(m_timer.get(), &ClockTimer::timeout, this, &SyncTriggers::run);
    m_timer->start(interval);

    m_observer = connect(&activation, &ActivationMonitor::becameActive, this, &SyncTriggers::run);
}

SyncTriggers::~SyncTriggers()
{
    stop();
}

void SyncTriggers::stop()
{
    m_monitor->stop();
    disconnect(m_monitor.get(), nullptr, this, nullptr);
    m_timer->stop();
    disconnect(m_observer);
}

void SyncTriggers::pathReported(bool online)
{
    // Since m_wasOnline begins true, the reports online, offline, offline, online call run() once,
    // at the last.
    const bool cameBack = online && !m_wasOnline;
    m_wasOnline = online;
    if (cameBack)
        run();
}

void SyncTriggers::run()
{
    // A copy of the action runs, whatever happens to the triggers meanwhile.
    startDetached(nullptr, m_action, logFailure(u"una sincronización automática ha fallado"_s));
}

} // namespace tavorn
