#include "TavornTest.h"

#include "platform/DesktopNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>

using namespace tavorn;
using namespace Qt::StringLiterals;

namespace {

// D-Bus keeps the order of what reaches a connection: once the bus has
// answered a call made now, every reply and signal sent to this process
// before it has been delivered too.
bool busRoundTrip()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                             u"org.freedesktop.DBus"_s, u"GetId"_s);
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    return finished.wait(5000);
}

} // namespace

// Stands in for the desktop's notification server on a private bus.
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
    QList<Call> calls;

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.append({summary, body, actions, hints});
        return uint(calls.size());
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
};

class NotificationsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void postsAndOpensWhatWasClicked()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs a session bus");
        FakeNotificationServer server;
        QVERIFY(bus.registerService(u"org.freedesktop.Notifications"_s));
        QVERIFY(bus.registerObject(u"/org/freedesktop/Notifications"_s, &server,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));

        DesktopNotificationCenter center;
        QCOMPARE(center.authorizationStatus(), NotificationCenter::Authorization::authorized);
        QSignalSpy activated(&center, &NotificationCenter::activated);
        center.add({u"e1"_s, u"Vercel"_s, u"Despliegue fallido"_s, u"main · hace un momento"_s,
                    QVariantMap{{u"product"_s, u"p1"_s}}});
        center.add({u"e2"_s, u"Figma"_s, QString(), u"Comentario nuevo"_s, QVariantMap{{u"file"_s, u"f1"_s}}});
        QTRY_COMPARE(server.calls.size(), 2);
        QCOMPARE(server.calls[0].summary, u"Vercel"_s);
        QCOMPARE(server.calls[0].body, u"Despliegue fallido\nmain · hace un momento"_s);
        QCOMPARE(server.calls[1].body, u"Comentario nuevo"_s);
        QVERIFY(server.calls[0].actions.contains(u"default"_s));
        QVERIFY(server.calls[0].hints.contains(u"sound-name"_s));

        QVERIFY(busRoundTrip()); // the replies carrying the ids are in
        Q_EMIT server.ActionInvoked(2, u"default"_s);
        QVERIFY(activated.wait(2000));
        QCOMPARE(activated.at(0).at(0).toMap().value(u"file"_s).toString(), u"f1"_s);

        Q_EMIT server.ActionInvoked(99, u"default"_s); // not ours
        Q_EMIT server.ActionInvoked(1, u"other"_s); // not its default action
        QVERIFY(busRoundTrip());
        QCOMPARE(activated.count(), 1);
    }

    void missingServerLosesOnlyTheNotification()
    {
        DesktopNotificationCenter center;
        center.add({u"x"_s, u"t"_s, {}, u"b"_s, {}});
        QVERIFY(busRoundTrip()); // the refusal has come back
    }
};

TAVORN_TEST_MAIN(NotificationsTest)
#include "tst_notifications_dbus.moc"
