#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavorn {

// The bytes of a regular file of at most `limit` bytes; nothing when the
// path is no such file, cannot be read or holds more.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit);

} // namespace tavorn
