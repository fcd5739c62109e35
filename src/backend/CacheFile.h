#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files of the per-user cache: written whole through a temporary file that
// replaces the target, so a reader never sees half a file, and readable by
// their owner only (files 0600, folders 0700).
namespace tavorn::CacheFile {

// Files larger than this are not read: a cache file holds one page or one
// list, far below it.
constexpr qint64 maxReadSize = 64 * 1024 * 1024;

// The bytes of a regular file of at most maxReadSize bytes. Anything else
// (a symbolic link, which is not followed, a FIFO, a device, a folder, a
// larger file) is refused at once with the reason in `error`, so a damaged
// cache folder can neither block nor exhaust memory.
std::optional<QByteArray> read(const QString &path, QString *error = nullptr);

// False, and "Tavorn: no se pudo escribir <name>: <reason>" logged, when any
// part of the write failed (a full disk among them); the old file then stays
// as it was. A symbolic link at `path` is replaced by the file, never
// written through.
bool write(const QByteArray &bytes, const QString &path);

// Creates `path` and every missing folder between `root` and it with owner-only
// access, and narrows those that already exist. A symbolic link in the way is
// replaced by a new folder (logged), never followed. `root` itself is created
// with default access when missing. Failures are ignored: writing reports
// them.
void makePrivateFolders(const QString &root, const QString &path);

// Logs one line of the cache's own format: "Tavorn: no se pudo <verb> <name>: <reason>".
void logFailure(const char *verb, const QString &path, const QString &reason);

} // namespace tavorn::CacheFile
