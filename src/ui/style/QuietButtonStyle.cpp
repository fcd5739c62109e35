/*
 * Turns a button's state into colours and supplies its fixed metrics. The prominent flag selects
 * the palette branch in look() and the font weight in metrics(), while hovering only changes
 * colours.
 */
#include "ui/style/QuietButtonStyle.h"

#include "ui/style/Theme.h"

namespace tavorn {

ButtonLook QuietButtonStyle::look(ButtonState state) const
{
    // A disabled button is never hot, even under the pointer.
    const bool hot = state.enabled && state.hovering;
    ButtonLook look;
    if (m_prominent) {
        look.foreground = Theme::color(Theme::onPrimary);
        look.fill = Theme::color(Theme::primary);
        // The prominent fill keeps its colour when hot and is brightened instead.
        look.brightness = hot ? 0.06 : 0.0;
    } else {
        look.foreground = Theme::color(hot ? Theme::textStrong : Theme::text);
        look.fill = Theme::color(hot ? Theme::hover : Theme::raised);
        QColor border = Theme::color(hot ? Theme::textFaint : Theme::borderStrong);
        if (hot)
            border.setAlphaF(0.6f);
        look.border = border;
    }
    // Pressed and disabled states get no colours of their own above; both are passed on here with
    // the finished look.
    return pressable(look, state.pressed, state.enabled);
}

ButtonMetrics QuietButtonStyle::metrics() const
{
    ButtonMetrics metrics;
    metrics.cornerRadius = 6;
    metrics.horizontalPadding = 10;
    metrics.height = 28;
    metrics.font = Theme::font(12, m_prominent ? QFont::DemiBold : QFont::Medium);
    return metrics;
}

} // namespace tavorn
