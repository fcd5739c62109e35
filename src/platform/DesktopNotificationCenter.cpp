#include "platform/DesktopNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tavorn {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

// The desktop has no subtitle: it leads the body.
QString bodyOf(const LocalNotification &notification)
{
    if (notification.subtitle.isEmpty())
        return notification.body;
    if (notification.body.isEmpty())
        return notification.subtitle;
    return notification.subtitle + u'\n' + notification.body;
}

} // namespace

std::unique_ptr<NotificationCenter> NotificationCenter::createSystem()
{
    return std::make_unique<DesktopNotificationCenter>();
}

DesktopNotificationCenter::DesktopNotificationCenter(QObject *parent)
    : NotificationCenter(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotificationCenter::add(const LocalNotification &notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QStringList actions{defaultAction, QStringLiteral("Abrir")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tavorn"));
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    call << QStringLiteral("Tavorn") << uint(0) << QStringLiteral("tavorn") << notification.title << bodyOf(notification)
         << actions << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, userInfo = notification.userInfo](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError())
            m_shown.insert(reply.value(), userInfo);
        w->deleteLater();
    });
}

void DesktopNotificationCenter::onActionInvoked(uint id, const QString &actionKey)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd() || actionKey != defaultAction)
        return;
    Q_EMIT activated(*it);
}

void DesktopNotificationCenter::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}

} // namespace tavorn
