#pragma once

#include <QIcon>
#include <QPixmap>

namespace tavorn::AppIcon {

// The application's own icon, drawn from its SVG.
QIcon icon();
QPixmap pixmap(int side, qreal devicePixelRatio = 1.0);

} // namespace tavorn::AppIcon
