#pragma once

#include "ui/style/ButtonStyle.h"

namespace tavorn {

// List and sidebar rows: full width, label at the leading edge, a rounded
// fill when selected, hovered or pressed. No animation.
class RowButtonStyle final : public ButtonStyle
{
public:
    explicit RowButtonStyle(bool selected = false, int height = 28) : m_selected(selected), m_height(height) { }

    bool selected() const { return m_selected; }
    int height() const { return m_height; }

    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<RowButtonStyle>(*this); }
    ButtonLook look(ButtonState state) const override;
    ButtonMetrics metrics() const override;

private:
    bool m_selected;
    int m_height;
};

} // namespace tavorn
