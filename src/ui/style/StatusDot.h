#pragma once

#include "model/ColorPair.h"

#include <QWidget>

namespace tavorn {

// A filled circle of a theme colour, `diameter` points wide; it takes no
// clicks, so a button it sits in gets them.
class StatusDot final : public QWidget
{
public:
    StatusDot(int diameter, ColorPair color, QWidget *parent = nullptr);

    void setColor(ColorPair color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_color;
};

} // namespace tavorn
