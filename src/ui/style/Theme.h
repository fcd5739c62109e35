#pragma once

#include "model/ColorPair.h"
#include "model/Tint.h"
#include "ui/style/Appearance.h"

#include <QColor>
#include <QFont>

namespace tavorn {

// The palette and type scale of every view. Colours are dark/light pairs
// resolved when they are drawn (Theme::color), so a change of appearance
// recolours what is repainted; every font size goes through Theme::s.
namespace Theme {

inline constexpr ColorPair window{0x181818, 0xF6F6F5}; // backdrop of windows and sheets
inline constexpr ColorPair panel{0x1F1F1F, 0xFBFBFA}; // the content panel, some sheet panels
inline constexpr ColorPair raised{0x2B2B2B, 0xFFFFFF}; // raised controls, chips, menus, quiet buttons
inline constexpr ColorPair groupHeader{0x222222, 0xF0F0EE}; // list section headers, production tiles
inline constexpr ColorPair selected{0x333336, 0xE8E8E5}; // the selected row
inline constexpr ColorPair hover{0x2A2A2A, 0xEFEFED}; // a hovered row or button
inline constexpr ColorPair border{0x2B2B2B, 0xE5E5E2}; // hairlines and panel borders
inline constexpr ColorPair borderStrong{0x3C3C3C, 0xD5D5D1}; // outlines of controls, pills, cards
inline constexpr ColorPair card{0x262626, 0xFFFFFF}; // board cards
inline constexpr ColorPair cardHover{0x2E2E2E, 0xF7F7F5}; // a hovered board card
inline constexpr ColorPair dim{0x5A5A5A, 0xB4B4AF}; // the dimmest foreground
inline constexpr ColorPair textStrong{0xF3F3F3, 0x161616}; // titles, headings, selected rows
inline constexpr ColorPair text{0xE0E0E0, 0x242424}; // standard text
inline constexpr ColorPair textBody{0xCCCCCC, 0x3A3A3A}; // body text, unselected rows
inline constexpr ColorPair textMuted{0xA0A0A0, 0x666664}; // secondary text
inline constexpr ColorPair textFaint{0x8B8B8B, 0x8A8A86}; // hints, counts, captions
inline constexpr ColorPair accent{0xF0A445, 0xD9851F}; // the orange accent, warnings
inline constexpr ColorPair onAccent{0x181818, 0x181818}; // text on the accent: one fixed colour
inline constexpr ColorPair primary{0xECE8E1, 0x1F1F1F}; // fill of primary buttons
inline constexpr ColorPair onPrimary{0x1A1A1A, 0xF6F6F5}; // text on a primary fill
// The editor's text view draws with these (insertion point, checked task
// boxes and their check mark); same values as primary and onPrimary.
inline constexpr ColorPair primaryNS{0xECE8E1, 0x1F1F1F};
inline constexpr ColorPair onPrimaryNS{0x1A1A1A, 0xF6F6F5};
inline constexpr ColorPair green{0x4CB782, 0x2F9E68}; // success, launched, approved
inline constexpr ColorPair red{0xEB5757, 0xD93F3F}; // errors, destructive actions

// A pair resolved against the current appearance (the "appearance" setting);
// bits above the low 24 are ignored.
QColor color(ColorPair pair);
QColor color(ColorPair pair, Appearance appearance);
// A kind or status tint; the standard named colours resolve to the UI's own
// pairs (secondary is textMuted).
QColor color(Tint tint);
QColor color(Tint tint, Appearance appearance);
QColor color(SystemColor system);
QColor color(SystemColor system, Appearance appearance);
// A fixed colour, the same in both appearances (service tints, area colours).
QColor hex(quint32 rgb);

// A size in points (logical pixels) scaled by the user's text size, read at
// every call, and rounded to a whole number with halves away from zero.
int s(double size);

// The system font at s(size) pixels.
QFont font(double size, QFont::Weight weight = QFont::Normal);

// The text styles named without a size, with the sizes chosen for them
// (docs/subsystems/ui-style.md lists them); scaled by s like every other size.
enum class TextStyle { body, callout, caption, headline, subheadline, footnote, title3, title2, title, largeTitle };
double baseSize(TextStyle style);
QFont font(TextStyle style);
QFont font(TextStyle style, QFont::Weight weight);

} // namespace Theme

} // namespace tavorn
