/*
 * Sets or clears the widget's own cursor once, so callers repeat the call when `enabled` changes.
 */
#include "ui/style/PointingHand.h"

#include <QWidget>

namespace tavorn {

void pointingHand(QWidget *widget, bool enabled)
{
    if (enabled)
        widget->setCursor(Qt::PointingHandCursor);
    else
        widget->unsetCursor();
}

} // namespace tavorn
