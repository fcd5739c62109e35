/*
 * Builds each page kind's glyph as a path on a 16-unit grid, scales it to the requested size and
 * strokes it in the kind's colour. The widget and the menu icon both go through the static
 * paint(), so they look alike. The widget keeps just its kind and size and builds the path anew at
 * each paint.
 */
#include "ui/style/KindIcon.h"

#include "ui/style/GlyphIcon.h"
#include "ui/style/Theme.h"

#include <QIcon>
#include <QPainter>

namespace tavorn {

KindIcon::KindIcon(PageKind kind, double size, QWidget *parent) : QWidget(parent), m_kind(kind), m_size(size)
{
    // A fractional size gets a whole-pixel widget that holds it: 14.5 gives 15.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void KindIcon::setKind(PageKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    update();
}

QPainterPath KindIcon::path(PageKind kind, double size)
{
    // One grid unit in canvas pixels: at size 15 it is 0.9375, so at(8, 2) lands on (7.5, 1.875).
    const double u = size / 16.0;
    const auto at = [u](double x, double y) { return QPointF(x * u, y * u); };
    QPainterPath path;
    switch (kind) {
    case PageKind::spec:
        // A page with three lines of text, the last one shorter.
        path.addRoundedRect(QRectF(at(3.5, 2.5), QSizeF(9 * u, 11 * u)), 1.5 * u, 1.5 * u);
        path.moveTo(at(6, 6));
        path.lineTo(at(10, 6));
        path.moveTo(at(6, 8.5));
        path.lineTo(at(10, 8.5));
        path.moveTo(at(6, 11));
        path.lineTo(at(8, 11));
        break;
    case PageKind::decision:
        // A post with two signs, the upper pointing right and the lower pointing left.
        path.moveTo(at(8, 2));
        path.lineTo(at(8, 14));
        path.moveTo(at(8, 4.5));
        path.lineTo(at(12.5, 4.5));
        path.lineTo(at(14, 6));
        path.lineTo(at(12.5, 7.5));
        path.lineTo(at(8, 7.5));
        path.moveTo(at(8, 8.5));
        path.lineTo(at(3.5, 8.5));
        path.lineTo(at(2, 10));
        path.lineTo(at(3.5, 11.5));
        path.lineTo(at(8, 11.5));
        break;
    case PageKind::changelog:
        // A four-pointed star centred on (8, 7).
        path.moveTo(at(8, 2));
        path.lineTo(at(9.4, 5.6));
        path.lineTo(at(13, 7));
        path.lineTo(at(9.4, 8.4));
        path.lineTo(at(8, 12));
        path.lineTo(at(6.6, 8.4));
        path.lineTo(at(3, 7));
        path.lineTo(at(6.6, 5.6));
        path.closeSubpath();
        break;
    case PageKind::doc:
        // A book: the cover is drawn from the spine's foot round to the lower right, then the
        // curve back to the spine continues into the bottom edge.
        path.moveTo(at(3, 13.5));
        path.lineTo(at(3, 3.5));
        path.quadTo(at(3, 2), at(4.5, 2));
        path.lineTo(at(13, 2));
        path.lineTo(at(13, 12));
        path.lineTo(at(4.5, 12));
        path.quadTo(at(3, 12), at(3, 13.5));
        path.quadTo(at(3, 15), at(4.5, 15));
        path.lineTo(at(13, 15));
        break;
    }
    return path;
}

void KindIcon::paint(QPainter &painter, const QRectF &canvas, PageKind kind)
{
    const double size = canvas.width();
    // The stroke scales with the glyph, 1.5 units wide: 1.5 pixels at size 16, 3 at 32.
    QPen pen(Theme::color(kind.color()), 1.5 * size / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    // Pen, brush, hint and translation are undone at the end, so callers can go on drawing with
    // their own state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.translate(canvas.topLeft());
    painter.drawPath(path(kind, size));
    painter.restore();
}

QIcon KindIcon::icon(PageKind kind, double size)
{
    // The pixmaps are rendered at once with the theme's current colour, so an icon must be made
    // again to follow a change of appearance.
    return glyphIcon(size, [kind](QPainter &painter, const QRectF &canvas) { paint(painter, canvas, kind); });
}

QSize KindIcon::sizeHint() const
{
    return size();
}

void KindIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_kind);
}

} // namespace tavorn
