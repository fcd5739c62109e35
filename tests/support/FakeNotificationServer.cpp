/*
 * Records the notifications sent over D-Bus and plays back clicks on them as signals. Constructing
 * the object claims the bus name and exports its slots and signals, so Notify arrives from the bus
 * while click() is called directly by the test.
 */
#include "FakeNotificationServer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace tavorn::test {

namespace {

const QString serviceName = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;

} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus) : m_bus(bus)
{
    m_registered = m_bus.isConnected() && m_bus.registerService(serviceName)
        && m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

FakeNotificationServer::~FakeNotificationServer()
{
    if (!m_registered)
        return;
    m_bus.unregisterObject(objectPath);
    m_bus.unregisterService(serviceName);
}

uint FakeNotificationServer::Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                                    const QStringList &actions, const QVariantMap &hints, int)
{
    m_calls.append({summary, body, actions, hints});
    // The id is the new length of the list, so the call behind id 3 is calls()[2]; a replacing
    // call is appended under a new id too.
    return uint(m_calls.size());
}

void FakeNotificationServer::click(uint id, const QString &activationToken)
{
    // As servers do, the token first, then the click it is for.
    if (!activationToken.isEmpty())
        Q_EMIT ActivationToken(id, activationToken);
    Q_EMIT ActionInvoked(id, u"default"_s);
}

bool FakeNotificationServer::busRoundTrip(QDBusConnection bus)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                             u"org.freedesktop.DBus"_s, u"GetId"_s);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    // Waiting runs the event loop, which delivers queued messages. An error reply also counts as
    // finished; false means five seconds passed without one.
    return finished.wait(5000);
}

} // namespace tavorn::test
