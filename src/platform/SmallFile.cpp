#include "platform/SmallFile.h"

#include <QFile>
#include <QFileInfo>

namespace tavorn {

std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size may have grown since it was read, or not be known.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

} // namespace tavorn
