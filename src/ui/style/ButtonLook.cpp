/*
 * Interpolates between two looks and applies the shared press and disabled changes on top of a
 * style's own look.
 */
#include "ui/style/ButtonLook.h"

namespace tavorn {

namespace {

double between(double a, double b, double t)
{
    return a + (b - a) * t;
}

QColor between(const QColor &a, const QColor &b, double t)
{
    // An invalid colour has no components to blend, so the target is taken at once.
    if (!a.isValid() || !b.isValid())
        return b;
    return QColor::fromRgbF(float(between(a.redF(), b.redF(), t)), float(between(a.greenF(), b.greenF(), t)),
                            float(between(a.blueF(), b.blueF(), t)), float(between(a.alphaF(), b.alphaF(), t)));
}

} // namespace

bool ButtonLook::hasEffect() const
{
    return opacity != 1.0 || scale != 1.0 || brightness != 0.0 || shadowOpacity > 0.0;
}

ButtonLook mix(const ButtonLook &from, const ButtonLook &to, double t)
{
    // Returning the target itself avoids rounding leftovers, which the exact comparisons in
    // hasEffect() would count as an effect.
    if (t >= 1.0)
        return to;
    ButtonLook look;
    look.fill = between(from.fill, to.fill, t);
    look.border = between(from.border, to.border, t);
    look.foreground = between(from.foreground, to.foreground, t);
    look.opacity = between(from.opacity, to.opacity, t);
    look.scale = between(from.scale, to.scale, t);
    look.brightness = between(from.brightness, to.brightness, t);
    look.shadowOpacity = between(from.shadowOpacity, to.shadowOpacity, t);
    return look;
}

ButtonLook pressable(ButtonLook look, bool pressed, bool enabled)
{
    if (pressed) {
        // Combined with the values already in the look rather than replacing them, so a hover
        // change survives the press.
        look.scale *= 0.97;
        look.brightness -= 0.06;
    }
    look.opacity *= enabled ? 1.0 : 0.45;
    return look;
}

} // namespace tavorn
