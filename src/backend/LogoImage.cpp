/*
 * Turns an image into a square PNG for upload and reads logo bytes back under a fixed memory
 * limit. png() crops, scales, then encodes, and any step that fails gives nothing.
 */
#include "backend/LogoImage.h"

#include "backend/ImageDecoding.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>

namespace tavorn::LogoImage {

std::optional<QByteArray> png(const QImage &image, int side)
{
    if (image.isNull() || side <= 0)
        return std::nullopt;
    const int square = std::min(image.width(), image.height());
    // A 300 × 200 image has a square of 200, cut from x = 50, y = 0.
    const QImage cropped = image.copy((image.width() - square) / 2, (image.height() - square) / 2, square, square);
    if (cropped.isNull())
        return std::nullopt;
    QImage scaled(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (scaled.isNull())
        return std::nullopt;
    // A new QImage holds undefined pixels, which would show through the transparent parts of a
    // logo.
    scaled.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side), cropped);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

std::optional<QImage> decode(const QByteArray &bytes)
{
    return ImageDecoding::decode(bytes, allocationLimitMB);
}

} // namespace tavorn::LogoImage
