#pragma once

#include "ui/style/ButtonStyle.h"

namespace tavorn {

// Ordinary buttons (a raised, outlined rounded button) and, prominent, the
// primary ones (a primary fill without outline).
class QuietButtonStyle final : public ButtonStyle
{
public:
    explicit QuietButtonStyle(bool prominent = false) : m_prominent(prominent) { }

    bool prominent() const { return m_prominent; }

    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<QuietButtonStyle>(*this); }
    ButtonLook look(ButtonState state) const override;
    ButtonMetrics metrics() const override;
    int pressAnimationMs() const override { return 100; }

private:
    bool m_prominent;
};

} // namespace tavorn
