/*
 * Paints a translucent rounded panel through one static routine, which the widget's own paint
 * event also uses.
 */
#include "ui/style/RaisedBlock.h"

#include "ui/style/Theme.h"

#include <QPainter>

namespace tavorn {

RaisedBlock::RaisedBlock(bool outlined, QWidget *parent) : QWidget(parent), m_outlined(outlined)
{ }

void RaisedBlock::paint(QPainter &painter, const QRect &rect, bool outlined)
{
    // The painter may belong to another widget, so its pen, brush and hints are put back at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::color(Theme::raised);
    fill.setAlphaF(0.55f);
    painter.setBrush(fill);
    // The outline is drawn inside the block, on the pixel grid.
    painter.setPen(outlined ? QPen(Theme::color(Theme::border), 1) : QPen(Qt::NoPen));
    // A 1 wide pen straddles its path, so only the outlined face is inset by half of it.
    const QRectF face = outlined ? QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect);
    painter.drawRoundedRect(face, 10, 10);
    painter.restore();
}

void RaisedBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_outlined);
}

} // namespace tavorn
