#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace tavorn {

// Starts dragging a board card: one plain-text item, the card's payload,
// and as the image the card as drawn now (or `image`), at 90 % opacity.
// Returns when the drop has ended.
void startBoardDrag(QWidget *card, const QString &payload);
void startBoardDrag(QWidget *card, const QString &payload, const QPixmap &image);

} // namespace tavorn
