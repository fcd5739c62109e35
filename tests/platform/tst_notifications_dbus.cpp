/*
 * Checks that desktop notifications reach the server on the session bus and that a click on one
 * comes back with the data it was posted with. A test starts a fake server, posts through the
 * center, waits for the call to arrive and then plays the user's click or a signal from elsewhere
 * on the bus. Both ends work through the event loop, so each step is followed by a wait or a bus
 * round trip before anything is compared. The server has to exist before the center posts, except
 * in the last test, which does without one.
 */
#include "TavornTest.h"

#include "FakeNotificationServer.h"
#include "platform/DesktopNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

using namespace tavorn;
using namespace tavorn::test;
using namespace Qt::StringLiterals;

class NotificationsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void postsAndOpensWhatWasClicked()
    {
        FakeNotificationServer server;
        QVERIFY2(server.isRegistered(), "needs a session bus");

        DesktopNotificationCenter center;
        QCOMPARE(center.authorizationStatus(), NotificationCenter::Authorization::authorized);
        QSignalSpy activated(&center, &NotificationCenter::activated);
        // Title, subtitle and body are three fields here, but the server gets a summary and one
        // body, so subtitle and body are joined by a newline.
        center.add({u"e1"_s, u"Vercel"_s, u"Despliegue fallido"_s, u"main · hace un momento"_s,
                    QVariantMap{{u"product"_s, u"p1"_s}}});
        // An empty subtitle must add no blank first line: the body arrives as "Comentario nuevo"
        // alone.
        center.add({u"e2"_s, u"Figma"_s, QString(), u"Comentario nuevo"_s, QVariantMap{{u"file"_s, u"f1"_s}}});
        QTRY_COMPARE(server.calls().size(), 2);
        QCOMPARE(server.calls()[0].summary, u"Vercel"_s);
        QCOMPARE(server.calls()[0].body, u"Despliegue fallido\nmain · hace un momento"_s);
        QCOMPARE(server.calls()[1].body, u"Comentario nuevo"_s);
        QVERIFY(server.calls()[0].actions.contains(u"default"_s));
        QVERIFY(server.calls()[0].hints.contains(u"sound-name"_s));

        QVERIFY(FakeNotificationServer::busRoundTrip()); // the replies carrying the ids are in
        // Ids follow the order of posting, so 2 is the Figma notification and its "file" entry is
        // what must come back.
        server.click(2);
        QVERIFY(activated.wait(2000));
        QCOMPARE(activated.at(0).at(0).toMap().value(u"file"_s).toString(), u"f1"_s);

        Q_EMIT server.ActionInvoked(99, u"default"_s); // not ours
        Q_EMIT server.ActionInvoked(1, u"other"_s); // not its default action
        // Makes sure that both signals have been delivered; without it the count could still be 1
        // simply because they were on their way.
        QVERIFY(FakeNotificationServer::busRoundTrip());
        QCOMPARE(activated.count(), 1);
    }

    // A server that hands out activation tokens sends one before the click:
    // it goes with that click only, and only from the server itself.
    void aClickCarriesItsActivationToken()
    {
        FakeNotificationServer server;
        QVERIFY2(server.isRegistered(), "needs a session bus");
        DesktopNotificationCenter center;
        QSignalSpy activated(&center, &NotificationCenter::activated);
        center.add({u"e1"_s, u"Vercel"_s, {}, u"Despliegue fallido"_s, QVariantMap{{u"product"_s, u"p1"_s}}});
        QTRY_COMPARE(server.calls().size(), 1);
        QVERIFY(FakeNotificationServer::busRoundTrip());

        server.click(1, u"notify-1_TIME4242"_s);
        QVERIFY(activated.wait(2000));
        // The second argument of activated is the token, the first the data posted with the
        // notification.
        QCOMPARE(activated.last().at(1).toString(), u"notify-1_TIME4242"_s);
        // The same notification clicked again without a token: the earlier one must be used up,
        // not repeated.
        server.click(1);
        QVERIFY(activated.wait(2000));
        QCOMPARE(activated.last().at(1).toString(), QString());

        // A connection of its own has its own unique name on the bus, which is how its signals can
        // be told from the server's.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"token-client"_s);
        QDBusMessage forged = QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                                         u"org.freedesktop.Notifications"_s, u"ActivationToken"_s);
        forged << uint(1) << u"forged"_s;
        QVERIFY(other.send(forged));
        // The order matters: the first round trip shows that the bus has taken the forged signal,
        // the second that it has passed it on to our connection. Only then does the click test
        // anything.
        QVERIFY(FakeNotificationServer::busRoundTrip(other));
        QVERIFY(FakeNotificationServer::busRoundTrip());
        server.click(1);
        QVERIFY(activated.wait(2000));
        QCOMPARE(activated.last().at(1).toString(), QString());
        // Qt keeps named connections for the whole process, so this one has to be closed by name.
        QDBusConnection::disconnectFromBus(u"token-client"_s);
    }

    // Another client of the bus sends the server's signals, broadcast and
    // addressed to us: only the owner of the notification service counts.
    void clicksFromAnotherClientAreIgnored()
    {
        FakeNotificationServer server;
        QVERIFY2(server.isRegistered(), "needs a session bus");
        DesktopNotificationCenter center;
        QSignalSpy activated(&center, &NotificationCenter::activated);
        center.add({u"e1"_s, u"Vercel"_s, {}, u"Despliegue fallido"_s, QVariantMap{{u"product"_s, u"p1"_s}}});
        QTRY_COMPARE(server.calls().size(), 1);
        QVERIFY(FakeNotificationServer::busRoundTrip());

        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"other-client"_s);
        QVERIFY(other.isConnected());
        // Our unique bus name; a signal sent to it reaches us directly, without depending on a
        // broadcast subscription.
        const QString ours = QDBusConnection::sessionBus().baseService();
        // The empty destination makes a broadcast and the other a signal for us alone, so both
        // ways in are tried.
        for (const QString &destination : {QString(), ours}) {
            QDBusMessage signal
                = QDBusMessage::createTargetedSignal(destination, u"/org/freedesktop/Notifications"_s,
                                                     u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
            signal << uint(1) << u"default"_s;
            QVERIFY(other.send(signal));
            QDBusMessage closed
                = QDBusMessage::createTargetedSignal(destination, u"/org/freedesktop/Notifications"_s,
                                                     u"org.freedesktop.Notifications"_s, u"NotificationClosed"_s);
            closed << uint(1) << uint(2);
            QVERIFY(other.send(closed)); // must not forget the real one either
        }
        QVERIFY(FakeNotificationServer::busRoundTrip(other));
        QVERIFY(FakeNotificationServer::busRoundTrip());
        // Neither forged click may have opened anything, although id 1 is a real notification and
        // "default" its real action.
        QCOMPARE(activated.count(), 0);

        // Had the forged NotificationClosed been believed, id 1 would be forgotten and this click
        // would time out.
        server.click(1); // the real server still can
        QVERIFY(activated.wait(2000));
        QDBusConnection::disconnectFromBus(u"other-client"_s);
    }

    // No fake server is started, so the call comes back as an error. The test passes if posting
    // and receiving that error leave the program running.
    void missingServerLosesOnlyTheNotification()
    {
        DesktopNotificationCenter center;
        center.add({u"x"_s, u"t"_s, {}, u"b"_s, {}});
        QVERIFY(FakeNotificationServer::busRoundTrip()); // the refusal has come back
    }
};

TAVORN_TEST_MAIN(NotificationsTest)
#include "tst_notifications_dbus.moc"
