#include "TavornTest.h"

#include "platform/UserDefaults.h"
#include "ui/style/KindIcon.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/Theme.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// The glyph drawn on a transparent canvas of `size` pixels, at ratio 1.
template <typename Draw> QImage render(double size, Draw draw)
{
    const int side = static_cast<int>(size);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(0, 0, size, size));
    painter.end();
    return image;
}

QImage status(PageStatus value, double size)
{
    return render(size, [&](QPainter &p, const QRectF &r) { StatusIcon::paint(p, r, value); });
}

QImage kind(PageKind value, double size)
{
    return render(size, [&](QPainter &p, const QRectF &r) { KindIcon::paint(p, r, value); });
}

bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The pixel at `radius` from the centre of a `size` canvas, `degrees`
// clockwise from 12 o'clock.
QColor atAngle(const QImage &image, double degrees, double radius)
{
    const double centre = image.width() / 2.0;
    const double angle = degrees * M_PI / 180.0;
    return image.pixelColor(int(std::floor(centre + radius * std::sin(angle))),
                            int(std::floor(centre - radius * std::cos(angle))));
}

} // namespace

class GlyphsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { UserDefaults::standard().clear(); }

    void phasePieSweepsByPosition_data()
    {
        QTest::addColumn<PageStatus>("phase");
        QTest::addColumn<double>("sweep");
        QTest::newRow("research") << PageStatus(PageStatus::research) << 60.0;
        QTest::newRow("design") << PageStatus(PageStatus::design) << 240.0;
        QTest::newRow("launched") << PageStatus(PageStatus::launched) << 360.0;
    }

    void phasePieSweepsByPosition()
    {
        QFETCH(PageStatus, phase);
        QFETCH(double, sweep);
        QCOMPARE(StatusIcon::phaseSweep(phase), sweep);
        // At size 140 a unit is 10 pixels: the pie's radius is 48, the ring
        // runs from 53 to 68 from the centre.
        const QImage image = status(phase, 140);
        const QColor tint = Theme::color(phase.color());
        for (double degrees = 5; degrees < 360; degrees += 10) {
            const QColor pie = atAngle(image, degrees, 30);
            if (degrees < sweep)
                QVERIFY2(near(pie, tint), qPrintable(QString::number(degrees)));
            else
                QVERIFY2(pie.alpha() == 0, qPrintable(QString::number(degrees)));
            // The ring is there all the way round, at 0.45.
            const QColor ring = atAngle(image, degrees, 60);
            QVERIFY2(std::abs(ring.alpha() - 115) <= 3, qPrintable(QString::number(ring.alpha())));
        }
        // Between the pie and the ring nothing is drawn.
        QCOMPARE(atAngle(image, 5, 51).alpha(), 0);
    }

    void doneIsAVioletDiscWithACheck()
    {
        for (const char *appearance : {"dark", "light"}) {
            UserDefaults::standard().setValue(u"appearance"_s, QString::fromLatin1(appearance));
            const QImage image = status(PageStatus::done, 140);
            const QColor violet = Theme::color(ColorPair{0x8B93FF, 0x5B63E0});
            // Inside the disc but off the check mark.
            QVERIFY(near(image.pixelColor(70, 30), violet));
            QVERIFY(near(image.pixelColor(30, 70), violet));
            // On the check mark's corner at (6.2 u, 9 u) and along its long arm.
            QVERIFY(near(image.pixelColor(62, 89), Theme::color(Theme::window)));
            QVERIFY(near(image.pixelColor(80, 70), Theme::color(Theme::window)));
            // Outside the disc (inset 1 point): nothing.
            QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        }
        const QImage approved = status(PageStatus::approved, 140);
        QVERIFY(near(approved.pixelColor(70, 30), Theme::color(Theme::green)));
        const QImage rejected = status(PageStatus::rejected, 140);
        QVERIFY(near(rejected.pixelColor(70, 30), Theme::color(ColorPair{0x767676, 0xA5A5A0})));
        QVERIFY(near(rejected.pixelColor(70, 70), Theme::color(Theme::window))); // where the cross meets
    }

    void otherStatusesDrawTheirRings()
    {
        // Review: an accent ring with the right half filled.
        const QImage review = status(PageStatus::review, 140);
        const QColor accent = Theme::color(Theme::accent);
        QVERIFY(near(review.pixelColor(85, 70), accent));
        QCOMPARE(review.pixelColor(55, 70).alpha(), 0);
        QVERIFY(near(atAngle(review, 270, 63), accent));
        // Idea: a dotted ring and an accent dot in the middle.
        const QImage idea = status(PageStatus::idea, 140);
        QVERIFY(near(idea.pixelColor(70, 70), accent));
        int dotted = 0;
        for (double degrees = 0; degrees < 360; degrees += 1)
            dotted += atAngle(idea, degrees, 64.5).alpha() > 0 ? 1 : 0;
        QVERIFY2(dotted > 20 && dotted < 300, qPrintable(QString::number(dotted)));
        // Draft: a dashed ring in the muted colour, empty inside.
        const QImage draft = status(PageStatus::draft, 140);
        QCOMPARE(draft.pixelColor(70, 70).alpha(), 0);
        int dashed = 0;
        for (double degrees = 0; degrees < 360; degrees += 1)
            dashed += near(atAngle(draft, degrees, 64.5), Theme::color(Theme::textMuted)) ? 1 : 0;
        QVERIFY2(dashed > 90 && dashed < 300, qPrintable(QString::number(dashed)));
    }

    void kindGlyphsScaleWithTheirSize()
    {
        // At 32 points a unit is 2 pixels and the stroke is 3 pixels wide.
        const QImage spec = kind(PageKind::spec, 32);
        const QColor tint = Theme::color(PageKind(PageKind::spec).color());
        QVERIFY(near(spec.pixelColor(7, 16), tint)); // the sheet's left side at x = 3.5 u
        QVERIFY(near(spec.pixelColor(16, 12), tint)); // the first text line at y = 6 u
        QCOMPARE(spec.pixelColor(4, 16).alpha(), 0); // beyond the stroke's reach
        QCOMPARE(spec.pixelColor(16, 14).alpha(), 0); // between the lines
        QCOMPARE(spec.pixelColor(19, 22).alpha(), 0); // past the short last line
        // The same shape at 16 points is half as large.
        const QImage small = kind(PageKind::spec, 16);
        QVERIFY(small.pixelColor(8, 6).alpha() > 150);

        const QImage decision = kind(PageKind::decision, 32);
        QVERIFY(near(decision.pixelColor(16, 16), Theme::color(PageKind(PageKind::decision).color())));
        QCOMPARE(decision.pixelColor(10, 9).alpha(), 0);

        // The version star is stroked, not filled.
        const QImage changelog = kind(PageKind::changelog, 32);
        QCOMPARE(changelog.pixelColor(16, 14).alpha(), 0);
        QVERIFY(near(changelog.pixelColor(16, 5), Theme::color(PageKind(PageKind::changelog).color())));

        UserDefaults::standard().setValue(u"appearance"_s, u"light"_s);
        const QImage doc = kind(PageKind::doc, 32);
        QVERIFY(near(doc.pixelColor(6, 16), Theme::hex(0x168C80)));
    }

    void viewsHaveTheirSizeAndLabel()
    {
        const StatusIcon icon(PageStatus::review);
        QCOMPARE(icon.size(), QSize(14, 14));
        QCOMPARE(icon.accessibleName(), u"En revisión"_s);
        const KindIcon kindIcon(PageKind::doc);
        QCOMPARE(kindIcon.size(), QSize(15, 15));
        QVERIFY(!StatusIcon::icon(PageStatus::done).isNull());
    }
};

TAVORN_TEST_MAIN(GlyphsTest)
#include "tst_glyphs.moc"
