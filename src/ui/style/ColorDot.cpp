/*
 * Paints an antialiased disc with whatever colour the stored function returns at that moment; a
 * fixed colour is wrapped in such a function too, so painting has one path.
 */
#include "ui/style/ColorDot.h"

#include <QPainter>

namespace tavorn {

ColorDot::ColorDot(int diameter, QWidget *parent)
    : ColorDot(
        diameter, [] { return QColor(); }, parent)
{ }

ColorDot::ColorDot(int diameter, std::function<QColor()> color, QWidget *parent)
    : QWidget(parent), m_color(std::move(color))
{
    setFixedSize(diameter, diameter);
}

void ColorDot::setColor(const QColor &color)
{
    // A function passed at construction is dropped here, so the dot no longer follows it.
    m_color = [color] { return color; };
    update();
}

void ColorDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color());
    painter.drawEllipse(QRectF(rect()));
}

} // namespace tavorn
