#pragma once

#include "ui/style/ButtonStyle.h"

namespace tavorn {

// Bare text or icon buttons: the label alone, dimmed when hovered, pressed or
// disabled, with the pointing-hand cursor while enabled.
class LinkButtonStyle final : public ButtonStyle
{
public:
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<LinkButtonStyle>(*this); }
    ButtonLook look(ButtonState state) const override;
    ButtonMetrics metrics() const override { return {}; }
    int hoverAnimationMs() const override { return 120; }
    bool showsPointingHand() const override { return true; }
};

} // namespace tavorn
