#pragma once

#include "platform/NotificationCenter.h"

#include <QHash>

namespace tavorn {

// Posts through the freedesktop notification service. A notification server
// that is missing or fails only loses the notification: nothing is raised.
class DesktopNotificationCenter final : public NotificationCenter
{
    Q_OBJECT
public:
    explicit DesktopNotificationCenter(QObject *parent = nullptr);

    void add(const LocalNotification &notification) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QHash<uint, QVariantMap> m_shown;
};

} // namespace tavorn
