#pragma once

#include <QWidget>

namespace tavorn {

// Takes a widget off screen and out of its parent now, and deletes it once
// control is back in the event loop: a rebuild may be started by a click on
// a button it is about to replace, whose signal is still being delivered.
inline void retireWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace tavorn
