#pragma once

#include "model/ColorPair.h"

#include <QWidget>

#include <optional>

namespace tavorn {

// A card's face: a rounded rectangle filled with a theme colour at some
// opacity and outlined with a 1-point line inside its edge. It lets mouse
// events through, so a button around it stays the click target; widgets
// inside it get no clicks either, so a face holding controls is a
// RoundedBox.
class RoundedFace final : public QWidget
{
public:
    struct Paint
    {
        ColorPair fill;
        double fillOpacity = 1.0;
        std::optional<ColorPair> outline;
        double outlineOpacity = 1.0;
        double radius = 10;
    };

    explicit RoundedFace(Paint paint, QWidget *parent = nullptr);

    void setPaint(Paint paint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Paint m_paint;
};

} // namespace tavorn
