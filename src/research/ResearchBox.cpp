/*
 * Paints a rounded box described by a Look. The widget paints itself through the static paint(),
 * which other code can call with its own painter to get the same box without a widget.
 */
#include "research/ResearchBox.h"

#include <QPainter>
#include <QPainterPath>

namespace tavorn {

ResearchBox::ResearchBox(const Look &look, QWidget *parent) : QWidget(parent), m_look(look)
{
    // Qt applies this to the children as well, so a button placed inside a box would get no
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ResearchBox::setLook(const Look &look)
{
    m_look = look;
    update();
}

void ResearchBox::paint(QPainter &painter, const QRectF &rect, const Look &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn inside the edge.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // A capsule ignores corner: a box 20 high has an inner height of 19 and so a radius of 9.5.
    const double radius = look.isCapsule ? inner.height() / 2 : look.corner;
    if (look.fillColor) {
        QColor fill = Theme::color(*look.fillColor);
        // The opacity scales the alpha the theme colour already has, it does not replace it.
        fill.setAlphaF(float(fill.alphaF() * look.fillOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(inner, radius, radius);
    }
    if (look.outlineColor) {
        QColor stroke = Theme::color(*look.outlineColor);
        stroke.setAlphaF(float(stroke.alphaF() * look.outlineOpacity));
        QPen pen(stroke, 1);
        if (look.dashes)
            pen.setDashPattern({look.dashes->first, look.dashes->second});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, radius, radius);
    }
    painter.restore();
}

void ResearchBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_look);
}

} // namespace tavorn
