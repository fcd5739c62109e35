/*
 * Adds the hover fill only to an enabled button that is hovered or pressed, then lets pressable()
 * finish the look from the pressed and enabled states.
 */
#include "ui/style/HoverButtonStyle.h"

#include "ui/style/Theme.h"

namespace tavorn {

ButtonLook HoverButtonStyle::look(ButtonState state) const
{
    ButtonLook look;
    if (state.enabled && (state.hovering || state.pressed))
        look.fill = Theme::color(Theme::hover);
    return pressable(look, state.pressed, state.enabled);
}

ButtonMetrics HoverButtonStyle::metrics() const
{
    ButtonMetrics metrics;
    metrics.cornerRadius = 7;
    return metrics;
}

} // namespace tavorn
