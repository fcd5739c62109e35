/*
 * Gives page rows a hover fill and nothing else, at full width and the height passed to the
 * constructor.
 */
#include "pages/ListRowStyle.h"

#include "ui/style/Theme.h"

namespace tavorn {

ButtonLook ListRowStyle::look(ButtonState state) const
{
    ButtonLook look;
    if (state.hovering)
        look.fill = Theme::color(Theme::hover);
    return look;
}

ButtonMetrics ListRowStyle::metrics() const
{
    ButtonMetrics metrics;
    metrics.height = m_height;
    metrics.fillsWidth = true;
    return metrics;
}

} // namespace tavorn
