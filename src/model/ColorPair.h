#pragma once

#include <QtGlobal>

namespace tavorn {

// A colour that follows the window's appearance: one 24-bit RGB value
// (0xRRGGBB, fully opaque) for the dark appearance and one for the light.
struct ColorPair
{
    quint32 dark = 0;
    quint32 light = 0;

    constexpr bool operator==(const ColorPair &) const = default;
};

} // namespace tavorn
