#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The file-system side of the repository reader: resolving paths with their
// symbolic links, the folders it leaves out, and reading regular files only.
namespace tavorn::RepoFiles {

// The path with "." and ".." taken out and every symbolic link resolved. A
// part that does not exist yet is kept as written below the last one that
// does, so a missing file still resolves to where it would be.
QString resolved(const QString &path);

// `path` is `root` or lies below it.
bool isWithin(const QString &path, const QString &root);

// Generated folders: listings leave them out, searches do not enter them.
bool isSkippedFolder(QByteArrayView name);

struct FileBytes
{
    QByteArray bytes; // at most the bytes asked for
    qint64 size = 0; // of the whole file
};

// The first `maxBytes` of a regular file, opened without following a
// symbolic link and without waiting on a FIFO; nothing for a folder, a
// device, a FIFO, a link or a file that cannot be read. With `sizeLimit`, a
// file larger than it gives nothing either, unread.
std::optional<FileBytes> readRegular(const QByteArray &nativePath, qint64 maxBytes,
                                     std::optional<qint64> sizeLimit = std::nullopt);

} // namespace tavorn::RepoFiles
