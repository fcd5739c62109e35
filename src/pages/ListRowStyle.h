#pragma once

#include "ui/style/ButtonStyle.h"

namespace tavorn {

// The button style of page rows: the label over a hover fill while the
// pointer is over the row (a pressed row looks the same), clear otherwise.
// No padding, shape or animation of its own; the row lays out its label.
class ListRowStyle final : public ButtonStyle
{
public:
    explicit ListRowStyle(int height = 44) : m_height(height) { }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<ListRowStyle>(*this); }
    ButtonLook look(ButtonState state) const override;
    ButtonMetrics metrics() const override;

private:
    int m_height;
};

} // namespace tavorn
