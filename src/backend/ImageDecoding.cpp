/*
 * Decodes picture bytes held in memory under an allocation limit.
 */
#include "backend/ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

namespace tavorn::ImageDecoding {

std::optional<QImage> decode(const QByteArray &bytes, int allocationLimitMB)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A picture needing more than this many megabytes makes read() return a null image, reported
    // below as no result.
    reader.setAllocationLimit(allocationLimitMB);
    // Applies the orientation stored in the picture's metadata, so rotated photos come out
    // upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace tavorn::ImageDecoding
