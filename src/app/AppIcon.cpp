/*
 * Draws the application's icon from one embedded SVG, as a QIcon or as a pixmap of a given size.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tavorn::AppIcon {

namespace {

const QString path = QStringLiteral(":/app/tavorn.svg");

} // namespace

QIcon icon()
{
    return QIcon(path);
}

QPixmap pixmap(int side, qreal devicePixelRatio)
{
    QPixmap image(QSize(side, side) * devicePixelRatio);
    // With side 16 and ratio 2 the image has 32 by 32 device pixels, yet the painter works in 16
    // by 16 logical units.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

} // namespace tavorn::AppIcon
