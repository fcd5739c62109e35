/*
 * Draws a page status as a vector glyph, with one static paint() serving both the widget and the
 * icons from icon(). Phases get a ring with a pie and leave early; other statuses go through a
 * switch. Most lengths are multiples of `u`, a fourteenth of the canvas width, so the glyph scales
 * with its canvas, and colours are looked up at each paint.
 */
#include "ui/style/StatusIcon.h"

#include "ui/style/GlyphIcon.h"
#include "ui/style/Theme.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace tavorn {

namespace {

constexpr ColorPair doneFill{0x8B93FF, 0x5B63E0};
constexpr ColorPair closedFill{0x767676, 0xA5A5A0};

QRectF inset(const QRectF &rect, double by)
{
    return rect.adjusted(by, by, -by, -by);
}

QRectF around(QPointF centre, double radius)
{
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

QPen stroke(const QColor &color, double width, Qt::PenCapStyle cap)
{
    QPen pen(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Qt measures a dash pattern in pen widths; the glyphs give it in points.
void setDashes(QPen &pen, double dash, double gap)
{
    // The pen must already have its final, non-zero width: a dash of 2.2 with a pen of 1.5 becomes
    // about 1.47 pen widths.
    pen.setDashPattern({dash / pen.widthF(), gap / pen.widthF()});
}

void strokeRing(QPainter &painter, const QRectF &rect, const QPen &pen)
{
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect);
}

void fill(QPainter &painter, const QPainterPath &path, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
}

void strokeLines(QPainter &painter, const QPainterPath &path, double u)
{
    // Drawn in the window colour, the mark looks cut out of the disc beneath it.
    QPen pen = stroke(Theme::color(Theme::window), 1.6 * u, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace

StatusIcon::StatusIcon(PageStatus status, double size, QWidget *parent)
    : QWidget(parent), m_status(status), m_size(size)
{
    // Rounded up so that a fractional size is not clipped: 14.5 gives a widget of 15, while the
    // glyph is still painted at 14.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAccessibleName(status.label());
}

void StatusIcon::setStatus(PageStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    setAccessibleName(status.label());
    update();
}

double StatusIcon::phaseSweep(PageStatus status)
{
    const QList<PageStatus> &phases = PageStatus::phases();
    // A status that is not a phase gives index -1, which is raised to 0 and so sweeps like the
    // first phase. With six phases, the third gives 3 / 6 × 360 = 180.
    const qsizetype index = std::max<qsizetype>(0, phases.indexOf(status));
    return double(index + 1) / double(phases.size()) * 360.0;
}

void StatusIcon::paint(QPainter &painter, const QRectF &canvas, PageStatus status)
{
    const double u = canvas.width() / 14.0;
    const QRectF r = inset(canvas, 1);
    const QPointF m = r.center();
    // Maps grid units to the canvas: on a canvas 28 wide `u` is 2, so at(4.8, 4.8) lies 9.6 in
    // from the top left.
    const auto at = [&](double x, double y) { return canvas.topLeft() + QPointF(x * u, y * u); };

    // The painter belongs to the caller, so each way out, the early return for phases included,
    // needs its own restore().
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (status.isPhase()) {
        QColor ring = Theme::color(status.color());
        ring.setAlphaF(0.45f);
        strokeRing(painter, inset(r, 0.75 * u), stroke(ring, 1.5 * u, Qt::FlatCap));
        // At size 14 this is 6 - 2.2 = 3.8, while the ring's inner edge lies at 4.5, which leaves
        // a gap of 0.7 around the pie.
        const double radius = r.width() / 2 - 2.2 * u;
        QPainterPath pie;
        pie.moveTo(m);
        // Qt's angles run counter-clockwise from 3 o'clock: 90 is 12 o'clock
        // and a negative sweep turns clockwise.
        pie.arcTo(around(m, radius), 90, -phaseSweep(status));
        pie.closeSubpath();
        fill(painter, pie, Theme::color(status.color()));
        painter.restore();
        return;
    }
    switch (status) {
    case PageStatus::idea: {
        QPen pen = stroke(Theme::color(Theme::textFaint), 1.2 * u, Qt::RoundCap);
        // The round caps turn these very short dashes into dots about one pen width across.
        setDashes(pen, 0.1, 2.4 * u);
        strokeRing(painter, inset(r, 0.5), pen);
        QPainterPath dot;
        dot.addEllipse(around(m, 1.5 * u));
        fill(painter, dot, Theme::color(Theme::accent));
        break;
    }
    case PageStatus::draft:
    case PageStatus::proposed: {
        QPen pen = stroke(Theme::color(Theme::textMuted), 1.5 * u, Qt::FlatCap);
        setDashes(pen, 2.2 * u, 2 * u);
        strokeRing(painter, inset(r, 0.5), pen);
        break;
    }
    case PageStatus::review: {
        strokeRing(painter, inset(r, 0.5), stroke(Theme::color(Theme::accent), 1.5 * u, Qt::FlatCap));
        QPainterPath half;
        // Starts at 12 o'clock, where the arc begins. The arc runs clockwise to 6 o'clock and
        // closing it draws the diameter, so the right half is filled.
        half.moveTo(m.x(), m.y() - 3.5 * u);
        half.arcTo(around(m, 3.5 * u), 90, -180);
        half.closeSubpath();
        fill(painter, half, Theme::color(Theme::accent));
        break;
    }
    case PageStatus::rejected:
    case PageStatus::superseded: {
        QPainterPath disc;
        disc.addEllipse(r);
        fill(painter, disc, Theme::color(closedFill));
        QPainterPath cross;
        cross.moveTo(at(4.8, 4.8));
        cross.lineTo(at(9.2, 9.2));
        cross.moveTo(at(9.2, 4.8));
        cross.lineTo(at(4.8, 9.2));
        strokeLines(painter, cross, u);
        break;
    }
    // Also catches a status added later without a case of its own, which would then show a check.
    default: { // approved, done, accepted, ready, published
        QPainterPath disc;
        disc.addEllipse(r);
        fill(painter, disc, Theme::color(status == PageStatus::done ? doneFill : Theme::green));
        QPainterPath check;
        check.moveTo(at(4.3, 7.2));
        check.lineTo(at(6.2, 9));
        check.lineTo(at(9.7, 5.2));
        strokeLines(painter, check, u);
        break;
    }
    }
    painter.restore();
}

QIcon StatusIcon::icon(PageStatus status, double size)
{
    // `status` is captured by value, so the function does not depend on this call's parameter
    // staying alive.
    return glyphIcon(size, [status](QPainter &painter, const QRectF &canvas) { paint(painter, canvas, status); });
}

QSize StatusIcon::sizeHint() const
{
    return size();
}

void StatusIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_status);
}

} // namespace tavorn
