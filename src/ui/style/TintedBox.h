#pragma once

#include "model/ColorPair.h"

#include <QWidget>

namespace tavorn {

// A rounded box washed with one theme colour and outlined in it, holding
// child widgets in its own layout: the connected box in green, an advice
// block in the accent colour.
class TintedBox final : public QWidget
{
    Q_OBJECT
public:
    TintedBox(ColorPair color, double fillOpacity, double borderOpacity, double radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_color;
    double m_fillOpacity;
    double m_borderOpacity;
    double m_radius;
};

} // namespace tavorn
