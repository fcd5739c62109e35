/*
 * Changes only the label's opacity; disabled wins over pressed and pressed over hovering, so a
 * held button shows 0.6 rather than 0.78.
 */
#include "ui/style/LinkButtonStyle.h"

namespace tavorn {

ButtonLook LinkButtonStyle::look(ButtonState state) const
{
    ButtonLook look;
    if (!state.enabled)
        look.opacity = 0.45;
    else if (state.pressed)
        look.opacity = 0.6;
    else if (state.hovering)
        look.opacity = 0.78;
    return look;
}

} // namespace tavorn
