#pragma once

#include "ui/style/ButtonStyle.h"

namespace tavorn {

// The primary, filled button of a screen's main action: darkens and lifts a
// shadow under the pointer, with the shared press feedback.
class AccentButtonStyle final : public ButtonStyle
{
public:
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<AccentButtonStyle>(*this); }
    ButtonLook look(ButtonState state) const override;
    ButtonMetrics metrics() const override;
    int hoverAnimationMs() const override { return 120; }
    int pressAnimationMs() const override { return 100; }
};

} // namespace tavorn
