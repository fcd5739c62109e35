/*
 * Maps the state of a card to theme colours and opacities without painting anything, so that looks
 * can be compared as plain values.
 */
#include "services/connections/ServiceCardLook.h"

#include "ui/style/Theme.h"

namespace tavorn {

ServiceCardLook ServiceCardLook::square(bool connected, bool hovering)
{
    ServiceCardLook look;
    look.fill = hovering ? Paint{Theme::hover, 1} : Paint{Theme::raised, 0.55};
    if (connected)
        look.border = {Theme::green, 0.35};
    else
        look.border = hovering ? Paint{Theme::accent, 0.6} : Paint{Theme::border, 1};
    // Being connected is tested before hovering, so a linked card stays green and only an unlinked
    // one turns to the accent colour.
    look.status = connected ? Paint{Theme::green, 1} : hovering ? Paint{Theme::accent, 1} : Paint{Theme::textMuted, 1};
    return look;
}

ServiceCardLook ServiceCardLook::offer(bool hovering)
{
    ServiceCardLook look;
    // Away from the pointer the fill stays empty and the background shows through.
    if (hovering)
        look.fill = Paint{Theme::hover, 1};
    look.border = hovering ? Paint{Theme::accent, 0.6} : Paint{Theme::borderStrong, 1};
    look.status = hovering ? Paint{Theme::accent, 1} : Paint{Theme::textBody, 1};
    return look;
}

} // namespace tavorn
