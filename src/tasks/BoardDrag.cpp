/*
 * Paints a faded copy of the card and runs a drag with it and the payload, blocking until the drop
 * ends.
 */
#include "tasks/BoardDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace tavorn {

void startBoardDrag(QWidget *card, const QString &payload)
{
    startBoardDrag(card, payload, card->grab());
}

void startBoardDrag(QWidget *card, const QString &payload, const QPixmap &grabbed)
{
    QPixmap image(grabbed.size());
    // A grab 480 pixels wide at ratio 2 must show as 240 points; without the ratio the image would
    // appear twice as large.
    image.setDevicePixelRatio(grabbed.devicePixelRatio());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.9);
        painter.drawPixmap(0, 0, grabbed);
    }
    // Owned by the window: a drop may replace the card before exec() returns.
    auto *drag = new QDrag(card->window());
    auto *data = new QMimeData;
    data->setText(payload);
    drag->setMimeData(data);
    drag->setPixmap(image);
    // Keeps the image under the pointer at the spot where the card was gripped.
    drag->setHotSpot(card->mapFromGlobal(QCursor::pos()));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    drag->deleteLater();
}

} // namespace tavorn
