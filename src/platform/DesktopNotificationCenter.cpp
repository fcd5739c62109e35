/*
 * Shows notifications through the desktop's D-Bus service and reports their activation. add()
 * sends the call without waiting; the reply brings the server's id, under which the user info is
 * stored in m_shown. The slots look up that id: a token is kept for the next activation, the
 * default action emits activated(), and closing removes the entry. Each slot also requires the
 * sender to be the server that gave the id.
 */
#include "platform/DesktopNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
const QString defaultAction = u"default"_s;

// The desktop has no subtitle: it leads the body.
QString bodyOf(const LocalNotification &notification)
{
    // The line break is added only when both parts have text.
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

DesktopNotificationCenter::DesktopNotificationCenter(QObject *parent) : NotificationCenter(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // These signatures are matched as text at run time, so they must agree with the slots'
    // declarations. The trailing QDBusMessage is filled in by Qt and carries the sender's name,
    // which the slots compare with the owner.
    bus.connect(service, path, interface, u"ActivationToken"_s, this,
                SLOT(onActivationToken(uint, QString, QDBusMessage)));
    bus.connect(service, path, interface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    bus.connect(service, path, interface, u"NotificationClosed"_s, this,
                SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
}

void DesktopNotificationCenter::add(const LocalNotification &notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    // Actions go as pairs of key and label; onActionInvoked() accepts just this key.
    const QStringList actions{defaultAction, u"Abrir"_s};
    QVariantMap hints;
    hints.insert(u"desktop-entry"_s, u"tavorn"_s);
    hints.insert(u"sound-name"_s, u"message-new-instant"_s);
    // The explicit types matter, because the D-Bus signature is derived from them. Zero replaces
    // no earlier notification, and -1 leaves the display time to the server.
    call << u"Tavorn"_s << uint(0) << u"tavorn"_s << notification.title << bodyOf(notification) << actions << hints
         << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The user info is captured by copy, since the reply comes after add() has returned. On an
    // error nothing is stored, so no later signal can match.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, userInfo = notification.userInfo](QDBusPendingCallWatcher *w) {
                const QDBusPendingReply<uint> reply = *w;
                // The unique name that answered is the server that owns
                // the id: only its signals about it count.
                if (!reply.isError())
                    m_shown.insert(reply.value(), {userInfo, reply.reply().service(), {}});
                // Deferred because the watcher is still emitting this signal.
                w->deleteLater();
            });
}

void DesktopNotificationCenter::onActivationToken(uint id, const QString &token, const QDBusMessage &message)
{
    const auto it = m_shown.find(id);
    // Only stored here; onActionInvoked() takes it when the action follows.
    if (it != m_shown.end() && message.service() == it->owner)
        it->activationToken = token;
}

void DesktopNotificationCenter::onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message)
{
    const auto it = m_shown.find(id);
    if (it == m_shown.end() || actionKey != defaultAction || message.service() != it->owner)
        return;
    // A token serves one activation.
    const QString token = std::exchange(it->activationToken, QString());
    Q_EMIT activated(it->userInfo, token);
}

void DesktopNotificationCenter::onNotificationClosed(uint id, uint, const QDBusMessage &message)
{
    // The reason for closing is ignored: once the entry is gone, a late action with this id does
    // nothing.
    const auto it = m_shown.constFind(id);
    if (it != m_shown.constEnd() && message.service() == it->owner)
        m_shown.erase(it);
}

} // namespace tavorn
