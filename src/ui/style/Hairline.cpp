#include "ui/style/Hairline.h"

#include "ui/style/Theme.h"

#include <QPainter>

namespace tavorn {

Hairline::Hairline(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::color(Theme::border));
}

} // namespace tavorn
