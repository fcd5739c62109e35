/*
 * Turns Qt's drag events into one targeted flag and one call to acceptDrop(). Entering with text
 * sets the flag, leaving or dropping clears it, and subclasses hear of a change through
 * targetedChanged().
 */
#include "tasks/DropColumn.h"

#include "ui/style/Theme.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace tavorn {

DropColumn::DropColumn(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void DropColumn::paintBox(QPainter &painter, const QRectF &box, bool targeted)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = Theme::color(targeted ? Theme::primary : Theme::border);
    if (targeted)
        outline.setAlphaF(0.6);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Theme::color(targeted ? Theme::hover : Theme::window));
    // Half a point in on each side, a pen 1 wide fills whole pixels: a box from 0 to 100 is
    // stroked from 0 to 1 and from 99 to 100.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void DropColumn::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    targetedChanged();
}

void DropColumn::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return event->ignore();
    event->acceptProposedAction();
    setTargeted(true);
}

void DropColumn::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DropColumn::dragLeaveEvent(QDragLeaveEvent *)
{
    setTargeted(false);
}

void DropColumn::dropEvent(QDropEvent *event)
{
    // Cleared before acceptDrop(), after which the column may no longer be touched.
    setTargeted(false);
    if (event->mimeData()->hasText() && acceptDrop({event->mimeData()->text()}))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace tavorn
