/*
 * Paints a circle that fills a fixed square widget, resolving its colour pair at each paint.
 */
#include "ui/style/StatusDot.h"

#include "ui/style/Theme.h"

#include <QPainter>

namespace tavorn {

StatusDot::StatusDot(int diameter, ColorPair color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusDot::setColor(ColorPair color)
{
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An outline would be centred on the widget's edge and lose its outer half.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(m_color));
    painter.drawEllipse(QRectF(rect()));
}

} // namespace tavorn
