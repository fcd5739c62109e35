/*
 * Checks the HTML SketchDocument builds for a sketch and the arithmetic SketchPoint does between
 * screen and document. The sketch's page and its pin layer are built apart: page() gives the
 * first, pinLayer() the second, and of() joins them. The tests compare exact text, so a change in
 * a style string, in the order of its parts or in the way numbers are written fails here. They
 * share no state, and each builds its own content.
 */
#include "TavornTest.h"
#include "sketches/SketchDocument.h"
#include "sketches/SketchPoint.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace tavorn;

class SketchDocumentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pinOfTheAI()
    {
        // The 22px box is placed so that the point is the middle of its bottom edge: 100 - 11 = 89
        // and 50 - 22 = 28. The label is one more than the pin's id, so id 0 reads 1.
        QCOMPARE(SketchDocument::pinLayer({SketchComment{0, 100, 50, true, {}, {}}}, std::nullopt, std::nullopt),
                 u"<div data-tavorn-pin style=\"position:absolute;left:89px;top:28px;width:22px;height:22px;"
                 u"border-radius:11px 11px 11px 2px;background:#F0A445;color:#1A1A1A;"
                 u"font:700 11px system-ui,sans-serif;display:flex;align-items:center;justify-content:center;"
                 u"z-index:9999;box-shadow:0 1px 4px #0008;\">1</div>"_s);
    }

    void pinPlaces_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("place");
        // Fractions are dropped rather than rounded or floored: 100.9 counts as 100 and gives 89,
        // -3.6 counts as -3 and gives -14, and -0.5 counts as 0 and gives -22.
        QTest::newRow("whole") << 100.0 << 50.0 << u"left:89px;top:28px;"_s;
        QTest::newRow("near the origin") << 5.0 << 5.0 << u"left:-6px;top:-17px;"_s;
        QTest::newRow("fractions truncated") << 100.9 << 50.99 << u"left:89px;top:28px;"_s;
        QTest::newRow("negative truncated toward zero") << -3.6 << -0.5 << u"left:-14px;top:-22px;"_s;
        // Large values have to be written digit by digit, since an exponent form such as 1e+15
        // would change the text.
        QTest::newRow("far down") << 0.0 << 1e15 << u"left:-11px;top:999999999999978px;"_s;
    }

    void pinPlaces()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, place);
        const QString layer
            = SketchDocument::pinLayer({SketchComment{0, x, y, false, {}, {}}}, std::nullopt, std::nullopt);
        QVERIFY2(layer.contains(u"position:absolute;"_s + place), qPrintable(layer));
        QVERIFY(layer.contains(u"background:#ECE8E1;"_s));
    }

    // Only the pin whose id is highlighted gets the white ring, whatever its
    // place in the list.
    void highlight()
    {
        const QList<SketchComment> pins{
            {0, 10, 10, true, {}, {}}, {1, 20, 20, false, {}, {}}, {2, 30, 30, true, {}, {}}};
        const QString ring = u"box-shadow:0 0 0 3px #fff8;"_s;
        const QString soft = u"box-shadow:0 1px 4px #0008;"_s;
        const QString highlighted = SketchDocument::pinLayer(pins, 1, std::nullopt);
        QCOMPARE(highlighted.count(ring), 1);
        QCOMPARE(highlighted.count(soft), 2);
        // The ring is the last style before the label, so this joined text ties it to the pin with
        // id 1, labelled 2.
        QVERIFY(highlighted.contains(ring + u"\">2</div>"_s));
        const QString none = SketchDocument::pinLayer(pins, std::nullopt, std::nullopt);
        QCOMPARE(none.count(ring), 0);
        QCOMPARE(none.count(soft), 3);
    }

    void pendingComesLastWithoutNumber()
    {
        const QList<SketchComment> pins{{0, 10, 10, true, {}, {}}, {1, 20, 20, false, {}, {}}};
        // The pending point follows the pins' arithmetic: 200.7 becomes 200 - 11 = 189 and 300.2
        // becomes 300 - 22 = 278.
        const QString layer = SketchDocument::pinLayer(pins, std::nullopt, QPointF(200.7, 300.2));
        QCOMPARE(layer.count(u"<div "_s), 3);
        QVERIFY(layer.endsWith(
            u"<div data-tavorn-pin style=\"position:absolute;left:189px;top:278px;width:22px;height:22px;"
            u"border-radius:11px 11px 11px 2px;background:#ECE8E1;opacity:.7;z-index:9999\">"
            u"</div>"_s));
        // A pending point only adds to the end; the markup of the existing pins stays the same.
        QVERIFY(layer.startsWith(SketchDocument::pinLayer(pins, std::nullopt, std::nullopt)));
    }

    // Coordinates read off a page may be any number; those without a whole
    // form stay out of the layer, the others are still drawn.
    void unwritableCoordinatesLeftOut_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::nan("") << 10.0;
        QTest::newRow("infinite") << 10.0 << -infinity;
        QTest::newRow("beyond 64 bits") << 1e19 << 10.0;
        // 2^63 is one more than the largest qint64, so converting it would overflow although the
        // double itself is exact.
        QTest::newRow("at 2^63") << 9223372036854775808.0 << 10.0;
        // -2^63 does fit in a qint64; it is the 22 taken off for the top edge that leaves the
        // range.
        QTest::newRow("offset overflows below") << 10.0 << -9223372036854775808.0;
    }

    void unwritableCoordinatesLeftOut()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        // The same bad point is given to a pin and to the pending mark, so both have to be
        // dropped. The pin that is left keeps its label 2 and doesn't move up to 1.
        const QList<SketchComment> pins{{0, x, y, true, {}, {}}, {1, 100, 50, false, {}, {}}};
        const QString layer = SketchDocument::pinLayer(pins, std::nullopt, QPointF(x, y));
        QCOMPARE(layer.count(u"<div "_s), 1);
        QVERIFY(layer.contains(u"left:89px;top:28px;"_s));
        QVERIFY(layer.contains(u"\">2</div>"_s));
    }

    void offsetLimits()
    {
        QCOMPARE(SketchDocument::offset(-9223372036854775808.0, 0), std::numeric_limits<qint64>::min());
        // The largest double below 2^63. Its result ends in 773, which no double of that size can
        // hold, so the subtraction must be done on integers.
        QCOMPARE(SketchDocument::offset(9223372036854774784.0, 11), 9223372036854774773);
        QCOMPARE(SketchDocument::offset(-9223372036854775808.0, 1), std::nullopt);
    }

    void documentOfEachMode()
    {
        const QString html = u"<html><body><p>Pantalla</p></body></html>"_s;
        SketchWebContent canvas{html, true, {{0, 100, 50, true, {}, {}}}, 0, QPointF(5, 5)};
        const QString anchor = u"<div data-tavorn-pins style=\"display:none!important\"></div>"_s;
        // page() leaves out the pins, the highlight and the pending point, and adds only a hidden
        // anchor after the HTML.
        QCOMPARE(SketchDocument::page(canvas), html + anchor);
        QCOMPARE(SketchDocument::pinLayer(canvas), SketchDocument::pinLayer(canvas.pins, 0, QPointF(5, 5)));
        QCOMPARE(SketchDocument::of(canvas), html + anchor + SketchDocument::pinLayer(canvas));
        SketchWebContent preview = canvas;
        preview.interactive = false;
        // A preview is shrunk by a style put before the HTML and gets neither anchor nor pins,
        // even though its content still carries them.
        QCOMPARE(SketchDocument::of(preview), u"<style>html{zoom:0.35}</style>"_s + html);
        QCOMPARE(SketchDocument::page(preview), SketchDocument::of(preview));
        QCOMPARE(SketchDocument::pinLayer(preview), QString());
    }

    void clickPoints_data()
    {
        QTest::addColumn<QPointF>("location");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("scrollPosition");
        QTest::addColumn<QPointF>("point");
        QTest::newRow("as drawn") << QPointF(30, 40) << 1.0 << QPointF(0, 0) << QPointF(30, 40);
        // The engine reports 400 document pixels of scroll at 2x as 800.
        QTest::newRow("scrolled 400 at 2x") << QPointF(60, 100) << 2.0 << QPointF(0, 800) << QPointF(30, 450);
        // Below 1 the division enlarges: (50 + 100) / 0.5 = 300.
        QTest::newRow("zoomed out, scrolled across") << QPointF(50, 50) << 0.5 << QPointF(100, 0) << QPointF(300, 100);
    }

    void clickPoints()
    {
        QFETCH(QPointF, location);
        QFETCH(double, zoom);
        QFETCH(QPointF, scrollPosition);
        QFETCH(QPointF, point);
        QCOMPARE(SketchPoint::ofClick(location, zoom, scrollPosition), point);
    }

    void scrollScript()
    {
        // The scroll position is divided by the zoom, 2501 / 2 = 1250.5, and the half pixel is
        // kept.
        QCOMPARE(SketchPoint::scrollScript(SketchPoint::scrollOffset(QPointF(0, 2501), 2)),
                 u"window.scrollTo(0, 1250.5)"_s);
        QCOMPARE(SketchPoint::scrollScript(QPointF(1234567.25, 0)), u"window.scrollTo(1234567.25, 0)"_s);
    }
};

// The .moc file included below is needed because the Q_OBJECT class is declared in a .cpp and not
// in a header.
TAVORN_TEST_MAIN(SketchDocumentTest)
#include "tst_sketchdocument.moc"
