#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace tavorn::test {

// Stands in for the desktop's notification server on the test's private
// session bus: it takes the name org.freedesktop.Notifications, keeps every
// Notify call and numbers them from 1.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit FakeNotificationServer(QDBusConnection bus = QDBusConnection::sessionBus());
    ~FakeNotificationServer() override;

    // Whether the name and the object were taken on the bus.
    bool isRegistered() const { return m_registered; }
    const QList<Call> &calls() const { return m_calls; }
    // The person clicks notification `id` (its default action); a server
    // that hands out activation tokens sends `activationToken` first.
    void click(uint id, const QString &activationToken = {});

    // A round trip to the bus: once it has answered, every message sent to
    // this process before has been delivered too.
    static bool busRoundTrip(QDBusConnection bus = QDBusConnection::sessionBus());

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesID, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);

Q_SIGNALS:
    void ActivationToken(uint id, const QString &activationToken);
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QList<Call> m_calls;
};

} // namespace tavorn::test
