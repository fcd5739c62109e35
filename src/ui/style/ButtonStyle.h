#pragma once

#include "ui/style/ButtonLook.h"

#include <QFont>

#include <memory>
#include <optional>

namespace tavorn {

// Where a style puts the label and how big the button is.
struct ButtonMetrics
{
    double cornerRadius = 0;
    int horizontalPadding = 0;
    // A fixed height; 0 leaves the label's own.
    int height = 0;
    int minimumHeight = 0;
    // Stretched to the full width with the label at the leading edge.
    bool fillsWidth = false;
    // The label's font; none keeps the button's own.
    std::optional<QFont> font;
};

// A button style: the look of each state, the label's placement and the
// animations of its changes. StyledButton draws any of them.
class ButtonStyle
{
public:
    virtual ~ButtonStyle() = default;
    virtual std::unique_ptr<ButtonStyle> clone() const = 0;

    virtual ButtonLook look(ButtonState state) const = 0;
    virtual ButtonMetrics metrics() const = 0;
    // Ease-out durations of a change of the hover and of the pressed flag;
    // 0 changes at once.
    virtual int hoverAnimationMs() const { return 0; }
    virtual int pressAnimationMs() const { return 0; }
    // The pointing-hand cursor over an enabled button.
    virtual bool showsPointingHand() const { return false; }

protected:
    ButtonStyle() = default;
    ButtonStyle(const ButtonStyle &) = default;
    ButtonStyle &operator=(const ButtonStyle &) = default;
};

} // namespace tavorn
