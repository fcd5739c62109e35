#pragma once

#include "model/ColorPair.h"

#include <QFont>
#include <QString>

class QWidget;

namespace tavorn {

class StyledButton;

// The small buttons of the frame detail.
namespace FrameButtons {

// A bare text button (with an optional symbol before it) in `color` at
// `size`; the help is its tool tip and accessible description.
StyledButton *link(const QString &text, const QString &symbol, double size, QFont::Weight weight, ColorPair color,
                   const QString &help, QWidget *parent);
// A 26 × 26 square with a symbol on a raised, outlined fill; the help is
// also its accessible name.
StyledButton *zoom(const QString &symbol, const QString &help, QWidget *parent);

} // namespace FrameButtons

} // namespace tavorn
