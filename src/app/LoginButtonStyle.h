#pragma once

#include "ui/style/ButtonStyle.h"

namespace tavorn {

// The sign-in screen's two primary buttons: a full-width primary fill,
// lighter while pressed and faded while disabled.
class LoginButtonStyle final : public ButtonStyle
{
public:
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<LoginButtonStyle>(*this); }
    ButtonLook look(ButtonState state) const override;
    ButtonMetrics metrics() const override;
};

} // namespace tavorn
