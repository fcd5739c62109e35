/*
 * Turns striped pictures into square PNGs with LogoImage::png and reads colours back to tell which
 * columns survived the crop. LogoImage::decode must accept that output, while a null image, plain
 * text or no bytes must give no result.
 */
#include "TavornTest.h"

#include "backend/LogoImage.h"

using namespace tavorn;

namespace {

// Columns [0, left) red, [left, left + middle) green, the rest blue.
QImage striped(int width, int height, int left, int middle)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        const QRgb colour = x < left ? qRgb(255, 0, 0) : x < left + middle ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, colour);
    }
    return image;
}

} // namespace

class LogoImageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pngCropsTheCentredSquare_data()
    {
        QTest::addColumn<QImage>("image");
        // The square is as wide as the height, so it starts at (300 - 200) / 2 = 50 and covers
        // columns 50 to 249, exactly the green ones. At 301 the half pixel is dropped: starting at
        // 51 would let in blue column 250.
        QTest::newRow("300 × 200") << striped(300, 200, 50, 200);
        QTest::newRow("301 × 200") << striped(301, 200, 50, 200);
        QTest::newRow("100 × 100 grows") << striped(100, 100, 0, 100);
    }

    void pngCropsTheCentredSquare()
    {
        QFETCH(QImage, image);
        const auto png = LogoImage::png(image);
        QVERIFY(png);
        QImage decoded;
        QVERIFY(decoded.loadFromData(*png, "PNG"));
        QCOMPARE(decoded.size(), QSize(256, 256));
        // Green from edge to edge: neither the red nor the blue columns made it in.
        for (const QPoint &at : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255), QPoint(128, 128)})
            QCOMPARE(decoded.pixelColor(at).rgb() & 0xFFFFFFu, 0x00FF00u);
    }

    void pngOfNoPixelsIsNothing()
    {
        QVERIFY(!LogoImage::png(QImage()));
        // The second argument is the side of the result: a 10 × 10 image grows to 32 × 32 instead
        // of the default 256.
        const auto small = LogoImage::png(striped(10, 10, 0, 10), 32);
        QVERIFY(small);
        QCOMPARE(QImage::fromData(*small).size(), QSize(32, 32));
        // What png writes, decode reads back.
        const auto decoded = LogoImage::decode(*small);
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), QSize(32, 32));
        QVERIFY(!LogoImage::decode("no es una imagen"));
        QVERIFY(!LogoImage::decode({}));
    }
};

TAVORN_TEST_MAIN(LogoImageTest)
#include "tst_logoimage.moc"
