/*
 * Redraws a widget's rendered pixels with the brightness, scale, opacity and shadow of the look
 * last given to setLook(). A look without such changes passes the source straight through.
 * Otherwise draw() takes the source as a pixmap, brightens a copy, derives a blurred shadow from
 * its alpha and paints the shadow first, then the content. Pixel work happens in device pixels and
 * painting in logical ones, so the device pixel ratio is carried through each step.
 */
#include "ui/style/ButtonEffect.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavorn {

namespace {

constexpr double shadowRadius = 6.0;

// Adds `amount` of full scale to every colour component, as a brightness
// adjustment does; the image is premultiplied, so the step scales by alpha.
void brighten(QImage &image, double amount)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            // An amount of −0.06 gives −15 at alpha 255 and −8 at alpha 128.
            const int step = int(std::lround(amount * alpha));
            // A premultiplied component may not exceed its alpha, so alpha is the upper limit, not
            // 255.
            const auto shift = [&](int component) { return std::clamp(component + step, 0, alpha); };
            line[x] = qRgba(shift(qRed(pixel)), shift(qGreen(pixel)), shift(qBlue(pixel)), alpha);
        }
    }
}

// One pass of a box blur of `radius` over a row-major alpha plane.
void boxBlur(std::vector<float> &plane, int width, int height, int radius, bool horizontal)
{
    // Results go to a second plane because the running sum still has to subtract original values
    // behind the current position.
    std::vector<float> out(plane.size(), 0.0f);
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // The divisor is the full window even at the borders, where positions outside count as zero,
    // so the shadow fades out there.
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) -> float & {
            return horizontal ? plane[size_t(line) * size_t(width) + size_t(i)]
                              : plane[size_t(i) * size_t(width) + size_t(line)];
        };
        float sum = 0;
        // The window around position 0, which the loop below then slides along.
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? at(i) : 0.0f;
        for (int i = 0; i < length; ++i) {
            const size_t index
                = horizontal ? size_t(line) * size_t(width) + size_t(i) : size_t(i) * size_t(width) + size_t(line);
            out[index] = sum * scale;
            // Each step drops one value and adds one, so the cost doesn't grow with the radius.
            // With radius 3, going from position 5 to 6 drops 2 and adds 9.
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0)
                sum -= at(leaving);
            if (entering < length)
                sum += at(entering);
        }
    }
    plane.swap(out);
}

// A black shadow of the image's shape, blurred, padded by `padding` pixels.
QImage shadowOf(const QImage &image, int padding, int radius)
{
    const int width = image.width() + 2 * padding;
    const int height = image.height() + 2 * padding;
    std::vector<float> plane(size_t(width) * size_t(height), 0.0f);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            plane[size_t(y + padding) * size_t(width) + size_t(x + padding)] = float(qAlpha(line[x]));
    }
    // Three box passes come close to a gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        // A horizontal and a vertical pass together blur over a square.
        boxBlur(plane, width, height, radius, true);
        boxBlur(plane, width, height, radius, false);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        // Black has zero components at any alpha, so the pixel is already premultiplied. The clamp
        // absorbs rounding drift in the float sums.
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, std::clamp(int(plane[size_t(y) * size_t(width) + size_t(x)]), 0, 255));
    }
    return shadow;
}

} // namespace

ButtonEffect::ButtonEffect(QObject *parent) : QGraphicsEffect(parent)
{ }

void ButtonEffect::setLook(const ButtonLook &look)
{
    // Only these four values affect the drawing here, so a change of colours alone causes no
    // repaint from the effect.
    if (look.opacity == m_look.opacity && look.scale == m_look.scale && look.brightness == m_look.brightness
        && look.shadowOpacity == m_look.shadowOpacity) {
        return;
    }
    // The bounds depend on whether there is a shadow, not on its strength, so a fade updates them
    // only when it starts or ends. The new look must be stored first, as boundingRectFor() reads
    // it.
    const bool boundsChange = (look.shadowOpacity > 0) != (m_look.shadowOpacity > 0);
    m_look = look;
    if (boundsChange)
        updateBoundingRect();
    update();
}

QRectF ButtonEffect::boundingRectFor(const QRectF &rect) const
{
    if (m_look.shadowOpacity <= 0)
        return rect;
    const double pad = shadowRadius + 2;
    // Eight points on each side, plus one below because the shadow is drawn one point down.
    return rect.adjusted(-pad, -pad, pad, pad + 1);
}

void ButtonEffect::draw(QPainter *painter)
{
    if (!m_look.hasEffect()) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const qreal ratio = source.devicePixelRatio();
    QImage content = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_look.brightness != 0)
        brighten(content, m_look.brightness);
    content.setDevicePixelRatio(ratio);
    // The pixmap's size is in device pixels, so it is divided by the ratio: 200 pixels at ratio 2
    // cover 100 points.
    const QRectF target(offset, QSizeF(source.size()) / ratio);

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied into the painter's opacity, so one already set still counts.
    painter->setOpacity(painter->opacity() * m_look.opacity);
    const QPointF centre = target.center();
    // Moving the centre to the origin and back makes the scale shrink the button in place.
    painter->translate(centre);
    painter->scale(m_look.scale, m_look.scale);
    painter->translate(-centre);
    if (m_look.shadowOpacity > 0) {
        // At ratio 2 the padding is 8 × 2 = 16 pixels and the blur radius 3 × 2 = 6. Dividing the
        // padding by the ratio below gives 8 points again.
        const int padding = int(std::ceil((shadowRadius + 2) * ratio));
        QImage shadow = shadowOf(content, padding, std::max(1, int(std::lround(shadowRadius / 2 * ratio))));
        shadow.setDevicePixelRatio(ratio);
        const double logicalPadding = padding / ratio;
        // The inner save keeps the shadow's opacity off the content, though the shadow still takes
        // the look's own opacity.
        painter->save();
        painter->setOpacity(painter->opacity() * m_look.shadowOpacity);
        painter->drawImage(
            target.adjusted(-logicalPadding, -logicalPadding, logicalPadding, logicalPadding).translated(0, 1), shadow);
        painter->restore();
    }
    painter->drawImage(target, content);
    painter->restore();
}

} // namespace tavorn
