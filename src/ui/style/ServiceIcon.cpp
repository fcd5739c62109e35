/*
 * Paints a service as a tinted rounded square with its logo or, failing that, a symbol, and can
 * also render the logo alone in one colour. paint() is static, so other widgets can draw the icon
 * with their own painter. Both ways of drawing a logo fit it with fitted() and resample it with
 * scaledLogo().
 */
#include "ui/style/ServiceIcon.h"

#include "ui/style/ServiceLogos.h"
#include "ui/style/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace tavorn {

namespace {

QRectF fitted(const QSizeF &image, const QRectF &box)
{
    // A 200 × 100 logo in a 20 × 20 box becomes 20 × 10, centred with 5 free above and below.
    const QSizeF size = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// The logo scaled once for the target, as the painter's own scaling of a
// large image would alias at icon sizes.
QImage scaledLogo(const QImage &logo, const QSizeF &target, qreal ratio)
{
    // The target already has the logo's proportions, so the exact pixel size is used; the minimum
    // of 1 keeps a very thin logo from rounding to an empty image.
    const QSize pixels = (target * ratio).toSize().expandedTo(QSize(1, 1));
    QImage scaled = logo.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

} // namespace

ServiceIcon::ServiceIcon(Service service, int size, QWidget *parent) : QWidget(parent), m_service(service), m_size(size)
{
    setFixedSize(size, size);
}

void ServiceIcon::paint(QPainter &painter, const QRectF &square, Service service)
{
    // The width alone sets all proportions, so the rectangle must be square. At 28 the corner
    // radius is 7.28 and the logo inset 4.48.
    const double size = square.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(square, cornerRadius(size), cornerRadius(size));
    painter.fillPath(shape, service.tint());
    if (const std::optional<QImage> logo = serviceLogo(service)) {
        const QRectF box = square.adjusted(logoInset(size), logoInset(size), -logoInset(size), -logoInset(size));
        const QRectF target = fitted(logo->size(), box);
        painter.drawImage(target, scaledLogo(*logo, target.size(), painter.device()->devicePixelRatioF()));
    } else {
        const double symbol = symbolSize(size);
        const QRectF box(square.center() - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol));
        Symbols::paint(painter, box, service.icon(), service.glyph());
    }
    QPainterPath inner;
    const QRectF border = square.adjusted(0.5, 0.5, -0.5, -0.5);
    // The path lies half a point inside the edge, so its radius shrinks equally to keep the
    // corners concentric.
    inner.addRoundedRect(border, cornerRadius(size) - 0.5, cornerRadius(size) - 0.5);
    QColor line(Qt::white);
    line.setAlphaF(0.12);
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(inner);
    painter.restore();
}

QPixmap ServiceIcon::templatePixmap(Service service, int size, const QColor &color, qreal devicePixelRatio)
{
    const std::optional<QImage> logo = serviceLogo(service);
    if (!logo)
        return {};
    QImage image(QSize(size, size) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = fitted(logo->size(), QRectF(0, 0, size, size));
    painter.drawImage(target, scaledLogo(*logo, target.size(), devicePixelRatio));
    // SourceIn keeps the logo's alpha and replaces its colours, so the fill shows only where the
    // logo was drawn.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), color);
    // Painting must end before the image is converted, as the painter is still active on it.
    painter.end();
    return QPixmap::fromImage(image);
}

void ServiceIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_service);
}

} // namespace tavorn
