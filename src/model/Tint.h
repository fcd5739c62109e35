#pragma once

#include "model/ColorPair.h"

namespace tavorn {

// The UI's standard named colours that some statuses use; the theme decides
// their values (secondary is the secondary text colour).
enum class SystemColor { secondary, orange, green, blue, red };

// The tint of a page kind or status: either a dark/light pair of its own or
// one of the standard named colours.
class Tint final
{
public:
    static constexpr Tint pair(ColorPair colors) { return Tint(colors); }
    static constexpr Tint system(SystemColor color) { return Tint(color); }

    constexpr bool isPair() const { return m_isPair; }
    // Meaningful only when isPair().
    constexpr ColorPair pairValue() const { return m_pair; }
    // Meaningful only when !isPair().
    constexpr SystemColor systemColor() const { return m_system; }

    constexpr bool operator==(const Tint &other) const
    {
        return m_isPair == other.m_isPair && (m_isPair ? m_pair == other.m_pair : m_system == other.m_system);
    }

private:
    constexpr explicit Tint(ColorPair colors) : m_isPair(true), m_pair(colors) { }
    constexpr explicit Tint(SystemColor color) : m_isPair(false), m_system(color) { }

    bool m_isPair;
    ColorPair m_pair{};
    SystemColor m_system = SystemColor::secondary;
};

} // namespace tavorn
