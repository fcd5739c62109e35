#pragma once

#include <QScrollArea>

namespace tavorn {

// The scrolling body of a sheet or a screen: a scroll area without a frame
// or a horizontal bar, whose viewport shows what is behind it, holding
// `content` as wide as the area. Call it once `content` is filled.
QScrollArea *plainScrollArea(QWidget *content, QWidget *parent = nullptr);

} // namespace tavorn
