#pragma once

#include "platform/NotificationCenter.h"

#include <QDBusMessage>
#include <QHash>

namespace tavorn {

// Posts through the freedesktop notification service. A notification server
// that is missing or fails only loses the notification: nothing is raised.
// A click counts only for an id posted by this object and only when it comes
// from the bus name that answered that post (the service's owner then), so
// another client on the bus cannot fake one. The activation token the
// server sends before a click goes with it, from that server alone too.
class DesktopNotificationCenter final : public NotificationCenter
{
    Q_OBJECT
public:
    explicit DesktopNotificationCenter(QObject *parent = nullptr);

    void add(const LocalNotification &notification) override;

private Q_SLOTS:
    void onActivationToken(uint id, const QString &token, const QDBusMessage &message);
    void onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    struct Shown
    {
        QVariantMap userInfo;
        QString owner; // the unique bus name of the server that gave the id
        // Sent by the server just before the click it belongs to.
        QString activationToken;
    };
    QHash<uint, Shown> m_shown;
};

} // namespace tavorn
