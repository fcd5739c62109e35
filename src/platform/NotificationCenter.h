#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>

namespace tavorn {

// A local notification: shown at once, with the default sound; a click hands
// its user info back through NotificationCenter::activated, with the
// activation token the notification server gave for that click (empty when
// it gave none).
struct LocalNotification
{
    QString identifier;
    QString title;
    QString subtitle;
    QString body;
    QVariantMap userInfo;
};

// The desktop's notifications. On Linux there is no permission to ask for:
// authorization is always granted.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    enum class Authorization { notDetermined, denied, authorized };

    using QObject::QObject;

    virtual void requestAuthorization() { }
    virtual Authorization authorizationStatus() const { return Authorization::authorized; }
    virtual void add(const LocalNotification &notification) = 0;

    // Over org.freedesktop.Notifications on the session bus.
    static std::unique_ptr<NotificationCenter> createSystem();

Q_SIGNALS:
    void activated(const QVariantMap &userInfo, const QString &activationToken);
};

// Keeps what was posted; tests click notifications by identifier.
class RecordingNotificationCenter final : public NotificationCenter
{
    Q_OBJECT
public:
    using NotificationCenter::NotificationCenter;

    void add(const LocalNotification &notification) override { m_posted.append(notification); }
    const QList<LocalNotification> &posted() const { return m_posted; }
    void clear() { m_posted.clear(); }

    void click(const QString &identifier)
    {
        for (const LocalNotification &notification : std::as_const(m_posted)) {
            if (notification.identifier == identifier) {
                Q_EMIT activated(notification.userInfo, QString());
                return;
            }
        }
    }

private:
    QList<LocalNotification> m_posted;
};

} // namespace tavorn
