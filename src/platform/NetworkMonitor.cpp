#include "platform/NetworkMonitor.h"

#include <QNetworkInformation>
#include <QTimer>

namespace tavorn {

namespace {

bool isUsable(QNetworkInformation::Reachability reachability)
{
    // Without a backend Qt reports Unknown: count it as usable, so a machine
    // without a network service never stops syncing on a guess.
    return reachability != QNetworkInformation::Reachability::Disconnected
        && reachability != QNetworkInformation::Reachability::Local;
}

class SystemNetworkMonitor final : public NetworkMonitor
{
public:
    void start() override
    {
        if (m_running)
            return;
        m_running = true;
        QNetworkInformation *information = backend();
        if (information) {
            m_connection = connect(information, &QNetworkInformation::reachabilityChanged, this,
                                   [this](QNetworkInformation::Reachability r) { Q_EMIT pathChanged(isUsable(r)); });
        }
        // The first report, as a path monitor gives one on start.
        QTimer::singleShot(0, this, [this, information] {
            if (m_running)
                Q_EMIT pathChanged(information ? isUsable(information->reachability()) : true);
        });
    }

    void stop() override
    {
        m_running = false;
        disconnect(m_connection);
    }

private:
    static QNetworkInformation *backend()
    {
        if (!QNetworkInformation::instance()
            && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return nullptr;
        return QNetworkInformation::instance();
    }

    bool m_running = false;
    QMetaObject::Connection m_connection;
};

} // namespace

std::unique_ptr<NetworkMonitor> NetworkMonitor::createSystem()
{
    return std::make_unique<SystemNetworkMonitor>();
}

} // namespace tavorn
