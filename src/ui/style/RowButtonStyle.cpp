/*
 * Derives a row's colours from its selected flag and the pointer state, and its metrics from the
 * height given at construction.
 */
#include "ui/style/RowButtonStyle.h"

#include "ui/style/Theme.h"

namespace tavorn {

ButtonLook RowButtonStyle::look(ButtonState state) const
{
    ButtonLook look;
    look.foreground = Theme::color(m_selected ? Theme::textStrong : Theme::textBody);
    // Selection wins over hover and press; with none of them, the fill keeps its default.
    if (m_selected)
        look.fill = Theme::color(Theme::selected);
    else if (state.hovering || state.pressed)
        look.fill = Theme::color(Theme::hover);
    return look;
}

ButtonMetrics RowButtonStyle::metrics() const
{
    ButtonMetrics metrics;
    metrics.cornerRadius = 6;
    metrics.horizontalPadding = 8;
    metrics.height = m_height;
    metrics.fillsWidth = true;
    return metrics;
}

} // namespace tavorn
