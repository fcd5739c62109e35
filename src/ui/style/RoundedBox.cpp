/*
 * Paints a rounded rectangle from two theme colours, looked up at each paint so that a repaint
 * picks up their current values.
 */
#include "ui/style/RoundedBox.h"

#include "ui/style/Theme.h"

#include <QPainter>

namespace tavorn {

RoundedBox::RoundedBox(ColorPair fill, double fillOpacity, ColorPair line, double lineOpacity, double radius,
                       QWidget *parent)
    : QWidget(parent),
      m_fill(fill),
      m_fillOpacity(fillOpacity),
      m_line(line),
      m_lineOpacity(lineOpacity),
      m_radius(radius)
{ }

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor line = Theme::color(m_line);
    // This replaces the colour's own alpha instead of multiplying it; opacities belong in 0 to 1.
    line.setAlphaF(float(m_lineOpacity));
    QColor fill = Theme::color(m_fill);
    fill.setAlphaF(float(m_fillOpacity));
    // A zero line opacity removes the pen, but the fill keeps its half-point inset.
    painter.setPen(m_lineOpacity > 0 ? QPen(line, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace tavorn
