#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tavorn {

// A product's logo as an image: what is uploaded for it and how its bytes are
// read back, by the settings sheet and the logo cache alike.
namespace LogoImage {

// The most bytes a logo file or download may have.
constexpr qint64 maxBytes = 5 * 1024 * 1024;
constexpr int allocationLimitMB = 64;
// The side of an uploaded logo, in pixels.
constexpr int defaultSide = 256;

// The centred square of the image scaled to side × side pixels, as PNG;
// nothing when the image has no pixels or does not encode.
[[nodiscard]] std::optional<QByteArray> png(const QImage &image, int side = defaultSide);
// Decodes logo bytes within the allocation limit.
[[nodiscard]] std::optional<QImage> decode(const QByteArray &bytes);

} // namespace LogoImage

} // namespace tavorn
