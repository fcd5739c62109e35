#pragma once

#include <QString>

class QWidget;

namespace tavorn {

// Starts dragging a board card: one plain-text item, the card's payload,
// and as the image the card as drawn now, at 90 % opacity. Returns when the
// drop has ended.
void startBoardDrag(QWidget *card, const QString &payload);

} // namespace tavorn
