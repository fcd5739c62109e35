/*
 * Runs the development backend's object storage over HTTP and checks uploads, public reads and
 * refusals. Each test starts its own backend, signs up one user and builds object paths from that
 * user's workspace id. Most requests go through upload(), which fills in the usual type and token,
 * so a test names only what it varies. The path traversal test writes to a socket itself and
 * reuses the same token and port.
 */
#include "TavornTest.h"

#include "BackendCall.h"
#include "DevBackend.h"

#include <QTcpSocket>

using namespace tavorn::devbackend;
using namespace tavorn::devbackend::test;

namespace {

// The eight-byte PNG signature and 64 filler bytes, 72 in all. It is no decodable picture, so an
// accepted upload shows that the signature is enough.
const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p');

} // namespace

class StorageTest : public QObject, private PerTestBackend
{
    Q_OBJECT
private:
    QString m_token;
    QString m_workspace;

    // An empty token stands for the signed-up user, so a signed-out request has to pass some other
    // non-empty token, as signedOutUploadIsRefused does with the anonymous key.
    Answer upload(const QString &path, const QByteArray &bytes, const QByteArray &type = "image/png",
                  const QString &token = {})
    {
        return m_call->send("POST", "/storage/v1/object/" + path, bytes, {{"Content-Type", type}},
                            token.isEmpty() ? m_token : token);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        // The workspace is looked up with the token, so signing up has to come first.
        m_token = m_call->signUp("ana@example.com");
        m_workspace = m_call->workspaceOf(m_token);
    }

    void cleanup() { stopBackend(); }

    void uploadThenReadPublicly()
    {
        const QString path = "page-images/" + m_workspace + "/" + newID() + "/" + newID() + ".png";
        const Answer stored = upload(path, png);
        QCOMPARE(stored.status, 200);
        QCOMPARE(stored.object().value("Key").toString(), path);

        // Anyone may read it, without any key.
        const Answer read
            = m_call->send("GET", "/storage/v1/object/public/" + path, {}, {{"apikey", ""}, {"Authorization", ""}});
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, png);
        QCOMPARE(read.header("Content-Type"), "image/png");
        QCOMPARE(read.header("X-Content-Type-Options"), "nosniff");

        // Even identical bytes are refused at a path already in use: an upload never replaces an
        // object.
        const Answer again = upload(path, png);
        QCOMPARE(again.status, 409);
        QCOMPARE(again.object().value("error").toString(), "Duplicate");
        QCOMPARE(m_call->get("/storage/v1/object/public/page-images/" + m_workspace + "/nada.png").status, 404);
    }

    void refusedUploads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        // WS is a placeholder. Qt Test builds the rows before init() runs for them, so the
        // workspace id is filled in later, in the test itself.
        const QString mine = "page-images/WS/";
        QTest::newRow("another bucket") << "private/WS/a.png" << png << QByteArray("image/png") << 404;
        QTest::newRow("another's workspace")
            << "page-images/" + newID() + "/a.png" << png << QByteArray("image/png") << 403;
        QTest::newRow("workspace only") << "page-images/WS/" << png << QByteArray("image/png") << 400;
        // The prefix already ends in a slash, so this path reads page-images/WS//a.png.
        QTest::newRow("empty segment") << mine + "/a.png" << png << QByteArray("image/png") << 400;
        QTest::newRow("html as png") << mine + "a.png" << QByteArray("<html><script>") << QByteArray("image/png")
                                     << 415;
        QTest::newRow("png as gif") << mine + "a.gif" << png << QByteArray("image/gif") << 415;
        // 5,242,880 filler bytes after the 72 of png make 5,242,952, just past the limit. The
        // signature is still right, so size alone is the reason to refuse.
        QTest::newRow("over 5 MiB") << mine + "a.png" << png + QByteArray(5 * 1024 * 1024, 'x')
                                    << QByteArray("image/png") << 413;
    }

    void refusedUploads()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        const Answer answer = upload(path.replace("WS", m_workspace), bytes, type);
        QCOMPARE(answer.status, status);
        // The body repeats the HTTP status as a string, for example "413", not as a number.
        QCOMPARE(answer.object().value("statusCode").toString(), QString::number(status));
        QDir storage(m_backend->dataDir() + "/storage");
        QCOMPARE(storage.entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    }

    // Qt's client folds "..", so this one goes out as raw bytes.
    void dotDotNeverLeavesTheBucket()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_backend->port());
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        // From the workspace folder, three steps up pass the bucket and the storage folder, so a
        // path taken literally would put escape.png in the data directory, where the last check
        // looks.
        const QByteArray request = "POST /storage/v1/object/page-images/" + m_workspace.toUtf8()
            + "/../../../escape.png HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + m_backend->anonKey().toUtf8()
            + "\r\nAuthorization: Bearer " + m_token.toUtf8() + "\r\nContent-Type: image/png\r\nContent-Length: "
            + QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png;
        socket.write(request);
        QTRY_VERIFY(socket.bytesAvailable() > 0);
        const QByteArray answer = socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 400"), answer.constData());
        QVERIFY(!QFile::exists(m_backend->dataDir() + "/escape.png"));
    }

    void signedOutUploadIsRefused()
    {
        // The path and bytes would be accepted from the user, so only the key can cause the 403.
        QCOMPARE(upload("page-images/" + m_workspace + "/a.png", png, "image/png", m_backend->anonKey()).status, 403);
    }
};

TAVORN_TEST_MAIN(StorageTest)
#include "tst_storage.moc"
