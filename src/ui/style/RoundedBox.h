#pragma once

#include "model/ColorPair.h"

#include <QWidget>

namespace tavorn {

// A box with a rounded fill and a one-point outline drawn inside it, each a
// theme colour at an opacity (0 leaves it out), holding child widgets in its
// own layout: a field's frame, a tinted advice block, an icon's tile.
class RoundedBox final : public QWidget
{
public:
    RoundedBox(ColorPair fill, double fillOpacity, ColorPair line, double lineOpacity, double radius,
               QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_fill;
    double m_fillOpacity;
    ColorPair m_line;
    double m_lineOpacity;
    double m_radius;
};

} // namespace tavorn
