#include "ui/style/AppIcon.h"

#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

// Resources compiled into a static library need a reference to be linked in.
static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace tavorn::AppIcon {

namespace {

const QString &resourcePath()
{
    static const QString path = [] {
        initAppResources();
        return u":/app/tavorn.svg"_s;
    }();
    return path;
}

} // namespace

QIcon icon()
{
    return QIcon(resourcePath());
}

QPixmap pixmap(int side, qreal devicePixelRatio)
{
    QPixmap image(QSize(side, side) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath());
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

} // namespace tavorn::AppIcon
