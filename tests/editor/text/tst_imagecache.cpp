/*
 * Runs the shared ImageCache and the editor's inline images against an HTTP server inside the test
 * process. initTestCase sets up routes, port and loopback permission before any test calls url().
 * The cache is shared by the whole run and remembers both pictures and failures, so the tests use
 * separate paths: an address fetched by one is no longer new to another. Server and client need
 * the same event loop, so results are awaited with the QTRY macros, which keep it turning.
 */
#include "TavornTest.h"

#include "PngImage.h"
#include "backend/ImageCache.h"
#include "editor/text/InlineImage.h"
#include "editor/text/MarkdownTextEdit.h"

#include <QTextBlock>

#include <QHttpServer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// PNG's CRC-32, worked out bit by bit without a table: each byte enters at the low end of the
// register, and eight right shifts fold in the reflected polynomial whenever a 1 drops out.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data) {
        // The cast keeps a byte above 0x7F from being sign-extended where char is signed, which
        // would disturb the upper 24 bits as well.
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// A small PNG whose header claims 60000 × 60000 pixels.
QByteArray pngBomb()
{
    QByteArray bytes = test::pngOf(4, 4, Qt::blue);
    // The header chunk: length (4), "IHDR" (4), width, height, ... then CRC.
    const int ihdr = int(bytes.indexOf("IHDR"));
    // PNG integers are big-endian, so the shifts go 24, 16, 8, 0: 60000 (0xEA60) is stored as 00
    // 00 EA 60.
    auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    put32(ihdr + 4, 60000);
    put32(ihdr + 8, 60000);
    // The checksum covers 4 type bytes and 13 data bytes, 17 in all, and sits right after them. It
    // has to be written last, over the new sizes, or the header would not match its own checksum.
    put32(ihdr + 17, crc32(bytes.mid(ihdr, 17)));
    return bytes;
}

} // namespace

class ImageCacheTest : public QObject
{
    Q_OBJECT

    QHttpServer m_server;
    quint16 m_port = 0;

    QUrl url(const char *path) const { return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(QLatin1String(path))); }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route(u"/gato.png"_s,
                       [] { return QHttpServerResponse("image/png", test::pngOf(1000, 500, Qt::blue)); });
        m_server.route(u"/error.png"_s, [] {
            return QHttpServerResponse("text/html", "<h1>No encontrado</h1>",
                                       QHttpServerResponse::StatusCode::NotFound);
        });
        m_server.route(u"/grande.png"_s,
                       [] { return QHttpServerResponse("image/png", QByteArray(ImageCache::maxBytes + 1024, 'x')); });
        m_server.route(u"/bomba.png"_s, [] { return QHttpServerResponse("image/png", pngBomb()); });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
        ImageCache::shared().setAllowLoopbackHttp(true);
    }

    void downloadsOnceAndCallsBackOnce()
    {
        const QUrl address = url("/gato.png");
        QVERIFY(ImageCache::shared().needsLoad(address));
        int first = 0;
        int second = 0;
        ImageCache::shared().load(address, this, [&first] { ++first; });
        ImageCache::shared().load(address, this, [&second] { ++second; }); // already loading
        QVERIFY(!ImageCache::shared().needsLoad(address));
        QTRY_COMPARE_WITH_TIMEOUT(first, 1, 10000);
        // A load for an address already in progress is dropped together with its callback, not
        // queued behind the first.
        QCOMPARE(second, 0);
        const auto image = ImageCache::shared().image(address);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(1000, 500));
        ImageCache::shared().load(address, this, [&first] { ++first; }); // cached
        QCoreApplication::processEvents();
        QCOMPARE(first, 1);
    }

    void failuresAreRememberedAndNeverCallBack_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("an error page") << u"/error.png"_s;
        QTest::newRow("a body over the cap") << u"/grande.png"_s;
        QTest::newRow("a picture too large to decode") << u"/bomba.png"_s;
        QTest::newRow("nobody listening") << u"closed"_s;
    }

    void failuresAreRememberedAndNeverCallBack()
    {
        QFETCH(QString, path);
        const QUrl address = path == u"closed" ? QUrl(u"http://127.0.0.1:1/x.png"_s) : url(path.toLatin1().constData());
        int calls = 0;
        ImageCache::shared().load(address, this, [&calls] { ++calls; });
        // Failed: neither downloaded nor to be loaded again, and no callback.
        QTRY_VERIFY_WITH_TIMEOUT(!ImageCache::shared().needsLoad(address) && !ImageCache::shared().image(address)
                                     && ImageCache::shared().isFailed(address),
                                 15000);
        QCOMPARE(calls, 0);
    }

    void anArrivingImageShowsInTheEditor()
    {
        m_server.route(u"/perro.png"_s,
                       [] { return QHttpServerResponse("image/png", test::pngOf(400, 200, Qt::blue)); });
        MarkdownTextEdit view;
        view.resize(700, 400);
        view.show();
        view.styling().setImagePolicy([](const QUrl &) { return true; });
        const QString text = u"uno\n![perro](%1)\ndos"_s.arg(url("/perro.png").toString());
        view.setText(text);
        const QTextBlock line = view.document()->findBlockByNumber(1);
        // The picture cannot be there yet: its reply needs the event loop, which turns during the
        // wait on the next line.
        QVERIFY(!LiveStyling::lineStyle(line)->image);
        QTRY_VERIFY_WITH_TIMEOUT(LiveStyling::lineStyle(line)->image, 10000);
        QCOMPARE(LiveStyling::lineStyle(line)->image->image.size(), QSizeF(400, 200));
        QCOMPARE(view.text(), text);
    }

    void displaySize_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<qreal>("maxWidth");
        QTest::addColumn<QSizeF>("shown");
        QTest::newRow("wide") << QSize(1000, 500) << 640.0 << QSizeF(640, 320);
        // Here the height sets the scale: 1200 becomes 480, a factor of 0.4, so 300 becomes 120.
        // In the row above it is the width, 640 / 1000 = 0.64.
        QTest::newRow("tall") << QSize(300, 1200) << 640.0 << QSizeF(120, 480);
        QTest::newRow("small stays") << QSize(200, 100) << 640.0 << QSizeF(200, 100);
        QTest::newRow("no width") << QSize(0, 0) << 640.0 << QSizeF(0, 0);
    }

    void displaySize()
    {
        QFETCH(QSize, image);
        QFETCH(qreal, maxWidth);
        QFETCH(QSizeF, shown);
        QImage picture = image.isEmpty() ? QImage() : QImage(image, QImage::Format_RGB32);
        QCOMPARE(InlineImage(picture, maxWidth).size(), shown);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::ImageCacheTest)
#include "tst_imagecache.moc"
