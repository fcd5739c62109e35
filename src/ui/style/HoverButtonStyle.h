#pragma once

#include "ui/style/ButtonStyle.h"

namespace tavorn {

// Small borderless icon buttons: the label at its own size on a rounded
// hover fill, with the shared press feedback.
class HoverButtonStyle final : public ButtonStyle
{
public:
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<HoverButtonStyle>(*this); }
    ButtonLook look(ButtonState state) const override;
    ButtonMetrics metrics() const override;
    int pressAnimationMs() const override { return 100; }
};

} // namespace tavorn
