#pragma once

#include "model/ColorPair.h"
#include "ui/style/Theme.h"

namespace tavorn::EditorColors {

// The editor's own pairs; the rest come from the theme.
inline constexpr ColorPair faint{0x767676, 0xA5A5A0}; // markup of the paragraph being edited
inline constexpr ColorPair hint{0x969696, 0x8A8A86}; // an italic line on its own
inline constexpr ColorPair codeBackground{0x333336, 0xEDEDEA};
inline constexpr ColorPair link{0x8FB4FF, 0x2F6FD6};
inline constexpr ColorPair selection{0xF0A445, 0xF0A445}; // drawn at a quarter opacity

// Drawn behind the text.
inline constexpr ColorPair codeBlockFill{0x2A2A2A, 0xF0F0EE};
inline constexpr ColorPair codeBlockStroke{0x303030, 0xE0E0DC};
inline constexpr ColorPair quoteBar{0x4A4A4A, 0xC8C8C3};
inline constexpr ColorPair tableFill{0x222222, 0xF3F3F1};
inline constexpr ColorPair tableFrame{0x3C3C3C, 0xD5D5D1};
inline constexpr ColorPair tableHeader{0x333336, 0xEDEDEA};
inline constexpr ColorPair tableLines{0x37373D, 0xE4E4E0};
inline constexpr ColorPair bullet{0x8B8B8B, 0x8A8A86};
inline constexpr ColorPair taskBox{0x5A5A5A, 0xB4B4AF};
inline constexpr ColorPair rule{0x3C3C3C, 0xD5D5D1};

} // namespace tavorn::EditorColors
