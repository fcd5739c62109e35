/*
 * Draws the same text once through ShapedText and once through QPainter::drawText, on equal white
 * canvases with the same font and pen, and requires the two images to match exactly. One
 * ShapedText lives through the whole table, so each case meets whatever the case before left in
 * it. A new object then draws the same case with no past, and a last pair of drawings repeats the
 * comparison in a larger font.
 */
#include "TavornTest.h"

#include "ui/style/ShapedText.h"

#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// Flags and size have defaults so a row can stop early: a row that gives no size is drawn at 13
// pixels on both sides.
struct Case
{
    QString text;
    QRectF rect;
    int flags = 0;
    int pixelSize = 13;
};

QImage blank()
{
    QImage image(QSize(240, 80), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void prepare(QPainter &painter, int pixelSize)
{
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
}

QImage drawnByPainter(const Case &shown)
{
    QImage image = blank();
    QPainter painter(&image);
    prepare(painter, shown.pixelSize);
    painter.drawText(shown.rect, shown.flags, shown.text);
    return image;
}

// Each text drawn after `before` with the same ShapedText, twice: the
// second time from the lines it kept.
QImage drawnShaped(ShapedText &shaped, const Case &shown)
{
    QImage image = blank();
    QPainter painter(&image);
    prepare(painter, shown.pixelSize);
    shaped.draw(painter, shown.rect, shown.flags, shown.text);
    // Wipes the first drawing so the image holds the second alone. Left in place, the soft edges
    // of the glyphs would be blended twice and come out darker than the painter's.
    painter.fillRect(image.rect(), Qt::white);
    shaped.draw(painter, shown.rect, shown.flags, shown.text);
    return image;
}

} // namespace

class ShapedTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pixel for pixel what the painter draws, also after drawing another
    // text, size or alignment with the same object.
    void drawsAsThePainterDoes()
    {
        const QRect line(10, 10, 200, 18);
        // The long text is laid out in this 120×70 box and, right after, in the same box less 40
        // each way, 80×30. Line breaks kept from the first width would be wrong in the second.
        const QRect box(10, 4, 120, 70);
        const QList<Case> cases = {
            {u"Pago con tarjeta"_s, line, Qt::AlignLeft | Qt::AlignVCenter},
            {u"Área 3"_s, line, Qt::AlignLeft | Qt::AlignVCenter, 11},
            {u"hace 3 h"_s, line, Qt::AlignRight | Qt::AlignVCenter, 11},
            {u"12"_s, line, Qt::AlignCenter},
            {u"Sin título"_s, QRect(3, 50, 90, 25), Qt::AlignLeft | Qt::AlignBottom},
            {u"Spec 12: el pago con tarjeta y sus errores al confirmar"_s, box,
             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop},
            {u"Spec 12: el pago con tarjeta y sus errores al confirmar"_s, box.adjusted(0, 0, -40, -40),
             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop},
            {u"Dos líneas\ncon salto"_s, box, Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop},
            {u"un\ttabulador"_s, line, Qt::AlignLeft | Qt::AlignVCenter},
            {QString(), line, Qt::AlignLeft | Qt::AlignVCenter},
            {u"3/7"_s, QRectF(20.5, 30.25, 40.75, 18), Qt::AlignLeft | Qt::AlignVCenter, 11},
        };
        ShapedText shaped;
        for (const Case &shown : cases) {
            const QImage expected = drawnByPainter(shown);
            const QByteArray name = shown.text.toUtf8();
            // The shared object goes first: a failure here with a passing fresh object points at
            // state kept from an earlier case, not at the drawing itself.
            QVERIFY2(drawnShaped(shaped, shown) == expected, name.constData());
            ShapedText fresh;
            QVERIFY2(drawnShaped(fresh, shown) == expected, name.constData());
        }
        // The same text in a larger font is shaped again.
        QCOMPARE(drawnShaped(shaped, {u"Pago"_s, line, Qt::AlignLeft, 16}),
                 drawnByPainter({u"Pago"_s, line, Qt::AlignLeft, 16}));
    }
};

TAVORN_TEST_MAIN(ShapedTextTest)
#include "tst_shapedtext.moc"
