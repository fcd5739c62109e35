#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tavorn {

namespace ImageDecoding {

// The picture in `bytes`, turned upright as its metadata says; nothing for
// bytes that do not decode, or for a picture whose pixels would take more
// than `allocationLimitMB` (a small file may claim a huge size).
[[nodiscard]] std::optional<QImage> decode(const QByteArray &bytes, int allocationLimitMB);

} // namespace ImageDecoding

} // namespace tavorn
