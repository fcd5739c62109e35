/*
 * Fixes only the thickness and leaves the length to the layout; the colour is fetched at every
 * paint, so a repaint picks up a changed theme.
 */
#include "ui/style/Hairline.h"

#include "ui/style/Theme.h"

#include <QPainter>

namespace tavorn {

Hairline::Hairline(QWidget *parent) : Hairline(Qt::Horizontal, parent)
{ }

Hairline::Hairline(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::color(Theme::border));
}

} // namespace tavorn
