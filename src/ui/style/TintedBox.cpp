/*
 * Paints a rounded box, fill first and outline over it, in one colour at two opacities. The colour
 * is resolved at each paint, so a repaint is enough to follow the theme.
 */
#include "ui/style/TintedBox.h"

#include "ui/style/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tavorn {

TintedBox::TintedBox(ColorPair color, double fillOpacity, double borderOpacity, double radius, QWidget *parent)
    : QWidget(parent), m_color(color), m_fillOpacity(fillOpacity), m_borderOpacity(borderOpacity), m_radius(radius)
{ }

void TintedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The one-pixel pen is centred on the path, so the half-pixel inset keeps the outline inside:
    // in a box 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    QColor fill = Theme::color(m_color);
    fill.setAlphaF(m_fillOpacity);
    painter.fillPath(shape, fill);
    QColor line = Theme::color(m_color);
    line.setAlphaF(m_borderOpacity);
    painter.setPen(QPen(line, 1));
    painter.drawPath(shape);
}

} // namespace tavorn
