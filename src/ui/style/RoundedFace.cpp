/*
 * Paints a rounded rectangle from a replaceable Paint value; setPaint() stores a new one and
 * schedules a repaint.
 */
#include "ui/style/RoundedFace.h"

#include "ui/style/Theme.h"

#include <QPainter>

namespace tavorn {

namespace {

QColor withOpacity(ColorPair pair, double opacity)
{
    QColor colour = Theme::color(pair);
    // The opacity multiplies the alpha the theme colour already has: 0.5 at opacity 0.5 gives
    // 0.25.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace

RoundedFace::RoundedFace(Paint paint, QWidget *parent) : QWidget(parent), m_paint(paint)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedFace::setPaint(Paint paint)
{
    m_paint = paint;
    update();
}

void RoundedFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // An absent outline is never dereferenced; it selects no pen, and the shape's size stays the
    // same.
    painter.setPen(m_paint.outline ? QPen(withOpacity(*m_paint.outline, m_paint.outlineOpacity), 1) : Qt::NoPen);
    painter.setBrush(withOpacity(m_paint.fill, m_paint.fillOpacity));
    painter.drawRoundedRect(shape, m_paint.radius, m_paint.radius);
}

} // namespace tavorn
