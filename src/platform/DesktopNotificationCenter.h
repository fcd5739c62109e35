#pragma once

#include "platform/NotificationCenter.h"

#include <QDBusMessage>
#include <QHash>

namespace tavorn {

// Posts through the freedesktop notification service. A notification server
// that is missing or fails only loses the notification: nothing is raised.
// A click counts only for an id posted by this object and only when it comes
// from the bus name that answered that post (the service's owner then), so
// another client on the bus cannot fake one.
class DesktopNotificationCenter final : public NotificationCenter
{
    Q_OBJECT
public:
    explicit DesktopNotificationCenter(QObject *parent = nullptr);

    void add(const LocalNotification &notification) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    struct Shown
    {
        QVariantMap userInfo;
        QString owner; // the unique bus name of the server that gave the id
    };
    QHash<uint, Shown> m_shown;
};

} // namespace tavorn
