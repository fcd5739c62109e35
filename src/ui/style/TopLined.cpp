/*
 * Fills the widget's top pixel row, resolving the border colour at each paint.
 */
#include "ui/style/TopLined.h"

#include "ui/style/Theme.h"

#include <QPainter>

namespace tavorn {

void TopLined::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRect(0, 0, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
