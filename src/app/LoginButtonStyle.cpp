/*
 * Supplies the colours and measures of the sign-in buttons from the theme, read at each call.
 */
#include "app/LoginButtonStyle.h"

#include "ui/style/Theme.h"

namespace tavorn {

ButtonLook LoginButtonStyle::look(ButtonState state) const
{
    ButtonLook look;
    look.foreground = Theme::color(Theme::onPrimary);
    QColor fill = Theme::color(Theme::primary);
    // Disabled wins over pressed. Only the fill turns translucent; the label's colour stays
    // opaque.
    fill.setAlphaF(!state.enabled ? 0.45f : state.pressed ? 0.8f : 1.0f);
    look.fill = fill;
    return look;
}

ButtonMetrics LoginButtonStyle::metrics() const
{
    ButtonMetrics metrics;
    metrics.cornerRadius = 7;
    metrics.height = 36;
    metrics.font = Theme::font(13, QFont::DemiBold);
    return metrics;
}

} // namespace tavorn
