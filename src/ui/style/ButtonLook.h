#pragma once

#include <QColor>

namespace tavorn {

// What a button style reacts to.
struct ButtonState
{
    bool enabled = true;
    bool hovering = false;
    bool pressed = false;

    bool operator==(const ButtonState &) const = default;
};

// How a button style draws one state. Brightness is added to every colour
// component (−0.06 darkens by 6 % of full scale); scale is about the centre.
struct ButtonLook
{
    QColor fill = Qt::transparent;
    // A 1-point line inside the button's rounded rectangle.
    QColor border = Qt::transparent;
    // The label's text and symbol colour; invalid keeps the label's own.
    QColor foreground;
    double opacity = 1.0;
    double scale = 1.0;
    double brightness = 0.0;
    // Of a black shadow, radius 6, one point down.
    double shadowOpacity = 0.0;

    bool operator==(const ButtonLook &) const = default;
    // Whether opacity, scale, brightness or shadow change the drawing.
    bool hasEffect() const;
};

// The look part way (t from 0 to 1) from `from` to `to`, for animations.
ButtonLook mix(const ButtonLook &from, const ButtonLook &to, double t);

// The shared press feedback: while pressed, scale 0.97 and brightness −0.06;
// when disabled, opacity 0.45.
ButtonLook pressable(ButtonLook look, bool pressed, bool enabled);

} // namespace tavorn
