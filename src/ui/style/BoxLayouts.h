#pragma once

#include <QMargins>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace tavorn::Box {

// The spacing of a box none was given: the style's, or inside another box
// that box's.
inline constexpr int styleSpacing = -1;

// A column of items laid on `parent` (no parent: a box to add to another
// layout), `spacing` apart and with `margins` around them, none unless
// given:
//
//     auto *column = Box::column(card, 8, {16, 12, 16, 12});
QVBoxLayout *column(QWidget *parent, int spacing = styleSpacing, QMargins margins = {});

// A row of items, as column() lays them out from left to right.
QHBoxLayout *row(QWidget *parent, int spacing = styleSpacing, QMargins margins = {});

} // namespace tavorn::Box
