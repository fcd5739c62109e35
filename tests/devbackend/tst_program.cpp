/*
 * Starts the built backend as a separate process and judges it from outside, by its output, exit
 * code, HTTP answers and the files it leaves. The successful start gets a temporary data folder,
 * and the address and key it prints are then used to sign a user up over HTTP. The other tests
 * pass arguments or a port it cannot use and expect it to exit by itself.
 */
#include "TavornTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QString program()
{
    // Found from the test's own folder, not the working directory, so it relies on the layout of
    // the build tree.
    return QCoreApplication::applicationDirPath() + u"/../tools/devbackend/tavorn-backend"_s;
}

// The value after `prefix` on the first line of `output` that starts with it.
QString lineValue(const QByteArray &output, const QByteArray &prefix)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size())).trimmed();
    }
    return {};
}

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(QFile::exists(program()), "build tavorn-backend first"); }

    void startsOnLoopbackWithARandomKey()
    {
        QTemporaryDir data;
        QProcess backend;
        // Port 0 lets the system pick a free one, so the real address has to be read from the
        // output.
        backend.start(program(), {u"--port"_s, u"0"_s, u"--data"_s, data.path()});
        QVERIFY(backend.waitForStarted());
        QByteArray output;
        // Each read empties the process's buffer, so the pieces are added up until the key line
        // shows.
        QTRY_VERIFY((output += backend.readAllStandardOutput()).contains("anon key: "));
        const QString base = lineValue(output, "listening on ");
        const QString key = lineValue(output, "anon key: ");
        QVERIFY2(base.startsWith(u"http://127.0.0.1:"_s), output.constData());
        QCOMPARE(key.size(), 43);

        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(base + u"/auth/v1/signup"_s));
        request.setRawHeader("apikey", key.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        QNetworkReply *reply = network.post(request, R"({"email":"ana@example.com","password":"contraseña-larga"})");
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(QJsonDocument::fromJson(reply->readAll()).object().contains(u"access_token"_s));
        delete reply;

        backend.terminate();
        QVERIFY(backend.waitForFinished());
        QVERIFY(QFile::exists(data.path() + u"/backend.sqlite3"_s));
        // Covers what was printed after the key line; anything read earlier came before the
        // password was sent.
        QVERIFY(!backend.readAllStandardOutput().contains("contraseña"));
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no data folder") << QStringList{"--port", "0"} << 2;
        QTest::newRow("port not a number") << QStringList{"--port", "http", "--data", "/tmp"} << 2;
        // 70000 is above 65535, the highest TCP port.
        QTest::newRow("port out of range") << QStringList{"--port", "70000", "--data", "/tmp"} << 2;
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QProcess backend;
        backend.start(program(), arguments);
        QVERIFY(backend.waitForFinished());
        QCOMPARE(backend.exitCode(), exitCode);
        QVERIFY(!backend.readAllStandardError().isEmpty());
    }

    void takenPortFails()
    {
        // Must stay open until the backend has exited. The code expected here is 1, apart from the
        // 2 for bad arguments.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        QTemporaryDir data;
        QProcess backend;
        backend.start(program(), {u"--port"_s, QString::number(taken.serverPort()), u"--data"_s, data.path()});
        QVERIFY(backend.waitForFinished());
        QCOMPARE(backend.exitCode(), 1);
    }
};

TAVORN_TEST_MAIN(ProgramTest)
#include "tst_program.moc"
