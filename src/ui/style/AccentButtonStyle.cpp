/*
 * Gives the filled button its colours and measures, taking hover into account first and then
 * passing the look to pressable() for the press and disabled changes.
 */
#include "ui/style/AccentButtonStyle.h"

#include "ui/style/Theme.h"

namespace tavorn {

ButtonLook AccentButtonStyle::look(ButtonState state) const
{
    const bool hot = state.enabled && state.hovering;
    ButtonLook look;
    look.foreground = Theme::color(Theme::onPrimary);
    look.fill = Theme::color(Theme::primary);
    look.brightness = hot ? -0.07 : 0.0;
    look.shadowOpacity = hot ? 0.25 : 0.0;
    // Press adds to hover: brightness −0.07 becomes −0.13 while held.
    return pressable(look, state.pressed, state.enabled);
}

ButtonMetrics AccentButtonStyle::metrics() const
{
    ButtonMetrics metrics;
    metrics.cornerRadius = 6;
    metrics.horizontalPadding = 12;
    metrics.minimumHeight = 28;
    metrics.font = Theme::font(12, QFont::DemiBold);
    return metrics;
}

} // namespace tavorn
