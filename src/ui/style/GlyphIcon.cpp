/*
 * Runs the same paint function once per pixel ratio and collects the pixmaps in one icon.
 */
#include "ui/style/GlyphIcon.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace tavorn {

QIcon glyphIcon(double size, const GlyphPaint &paint)
{
    QIcon result;
    for (qreal ratio : {1.0, 2.0}) {
        // Rounded up so that a fractional size is not cut: 12.5 gives 13 and 25 pixels.
        const int side = int(std::ceil(size * ratio));
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(ratio);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size, size));
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace tavorn
