/*
 * Resolves theme colours to QColor and unscaled sizes to fonts. The colour overloads without an
 * appearance read the current one and pass it on; tints and system colours narrow down to a
 * ColorPair, whose dark or light half hex() makes opaque. Text styles go through baseSize() and
 * then s(), which applies the stored text size, so callers pass unscaled sizes.
 */
#include "ui/style/Theme.h"

#include "ui/style/TextSize.h"

#include <QFontDatabase>

#include <cmath>

namespace tavorn::Theme {

namespace {

// The UI's standard named colours in their dark and light forms.
constexpr ColorPair systemOrange{0xFF9F0A, 0xFF9500};
constexpr ColorPair systemGreen{0x32D74B, 0x28CD41};
constexpr ColorPair systemBlue{0x0A84FF, 0x007AFF};
constexpr ColorPair systemRed{0xFF453A, 0xFF3B30};

} // namespace

QColor color(ColorPair pair)
{
    return color(pair, Appearance::current());
}

QColor color(ColorPair pair, Appearance appearance)
{
    return hex(appearance == Appearance::dark ? pair.dark : pair.light);
}

QColor color(Tint tint)
{
    return color(tint, Appearance::current());
}

QColor color(Tint tint, Appearance appearance)
{
    return tint.isPair() ? color(tint.pairValue(), appearance) : color(tint.systemColor(), appearance);
}

QColor color(SystemColor system)
{
    return color(system, Appearance::current());
}

QColor color(SystemColor system, Appearance appearance)
{
    switch (system) {
    case SystemColor::secondary:
        return color(textMuted, appearance);
    case SystemColor::orange:
        return color(systemOrange, appearance);
    case SystemColor::green:
        return color(systemGreen, appearance);
    case SystemColor::blue:
        return color(systemBlue, appearance);
    case SystemColor::red:
        return color(systemRed, appearance);
    }
    return color(textMuted, appearance);
}

QColor hex(quint32 rgb)
{
    // The mask drops a stray high byte before full alpha is set: 0x12FF9F0A becomes 0xFFFF9F0A.
    return QColor(QRgb(0xFF000000u | (rgb & 0xFFFFFFu)));
}

// Scaling happens here once; a result passed in again would be scaled twice. s(13) is 13 at
// normal, 15 at large (14.95) and 17 at extraLarge (16.9).
int s(double size)
{
    // std::round rounds halves away from zero: 11.5 → 12, −11.5 → −12.
    return int(std::round(size * TextSize::current().scale()));
}

QFont font(double size, QFont::Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // QFont refuses pixel sizes of zero or less, so a size that rounds to 0 becomes 1.
    result.setPixelSize(std::max(1, s(size)));
    result.setWeight(weight);
    return result;
}

double baseSize(TextStyle style)
{
    switch (style) {
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::caption:
        return 10;
    case TextStyle::headline:
        return 13;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
        return 10;
    case TextStyle::title3:
        return 15;
    case TextStyle::title2:
        return 17;
    case TextStyle::title:
        return 22;
    case TextStyle::largeTitle:
        return 26;
    }
    return 13;
}

QFont font(TextStyle style)
{
    // Headline has the same base size as body, 13, so its weight is what sets it apart.
    return font(style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont font(TextStyle style, QFont::Weight weight)
{
    return font(baseSize(style), weight);
}

} // namespace tavorn::Theme
