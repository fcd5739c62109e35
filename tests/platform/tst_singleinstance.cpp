/*
 * Plays several starts of the program inside one process, with SingleInstance objects that share a
 * name. The first to start becomes Primary and listens on a local socket; a later one becomes
 * Secondary and passes its URLs, or a bare request to come forward, to the first, which emits them
 * as signals. Each test uses a name of its own, so their sockets don't meet.
 */
#include "TavornTest.h"

#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondStartHandsItsUrlsOver()
    {
        SingleInstance first(u"tavorn-test"_s);
        QCOMPARE(first.start({}), SingleInstance::Role::Primary);
        QSignalSpy urls(&first, &SingleInstance::urlsReceived);
        QSignalSpy activation(&first, &SingleInstance::activationRequested);

        SingleInstance second(u"tavorn-test"_s);
        const QStringList handed{u"tavorn://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s, u"tavorn://tablero"_s};
        QCOMPARE(second.start(handed), SingleInstance::Role::Secondary);
        // wait() runs the event loop in which the first instance reads the message, and counts
        // only signals emitted from now on.
        QVERIFY(urls.wait(3000));
        QCOMPARE(urls.at(0).at(0).toStringList(), handed);
        // Handing over URLs asks for activation too, so this count is 1 here and 2 after the third
        // start, while the URL count stays at 1.
        QCOMPARE(activation.count(), 1);

        // A plain second start only asks the first to come to the front.
        SingleInstance third(u"tavorn-test"_s);
        QCOMPARE(third.start({}), SingleInstance::Role::Secondary);
        QTRY_COMPARE(activation.count(), 2);
        QCOMPARE(urls.count(), 1);
    }

    void socketIsForItsUserOnly()
    {
        SingleInstance instance(u"tavorn-perm"_s);
        QCOMPARE(instance.start({}), SingleInstance::Role::Primary);
        const QFileInfo socket(instance.socketPath());
        QVERIFY(socket.exists());
        // Only the bits for group and others are compared; the owner's may be whatever the socket
        // was given.
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void leftoverSocketIsReplaced()
    {
        QString path;
        {
            // This instance is not started; it only tells which path the name leads to.
            SingleInstance crashed(u"tavorn-stale"_s);
            path = crashed.socketPath();
        }
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly)); // a file where a dead socket was
        stale.close();
        SingleInstance instance(u"tavorn-stale"_s);
        QCOMPARE(instance.start({}), SingleInstance::Role::Primary);
    }

    void oversizedMessageIsDropped()
    {
        SingleInstance first(u"tavorn-big"_s);
        QCOMPARE(first.start({}), SingleInstance::Role::Primary);
        QSignalSpy urls(&first, &SingleInstance::urlsReceived);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        QVERIFY(socket.waitForConnected(1000));
        // Made before the write, so that the hang-up can't come before the spy listens.
        QSignalSpy closed(&socket, &QLocalSocket::disconnected);
        socket.write(QByteArray(SingleInstance::maxMessageBytes + 10, 'a'));
        // The instance hangs up once the message is too long.
        QVERIFY(closed.wait(5000));
        QCOMPARE(urls.count(), 0);
        QCOMPARE(activations.count(), 0);
    }
};

TAVORN_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
