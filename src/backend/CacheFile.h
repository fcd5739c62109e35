#pragma once

#include <QByteArray>
#include <QString>

// Files of the per-user cache: written whole through a temporary file that
// replaces the target, so a reader never sees half a file, and readable by
// their owner only (files 0600, folders 0700).
namespace tavorn::CacheFile {

// Logs "Tavorn: no se pudo escribir <name>: <reason>" on failure.
bool write(const QByteArray &bytes, const QString &path);

// Creates `path` and every missing folder between `root` and it with owner-only
// access, and narrows those that already exist. `root` itself is created with
// default access when missing. Failures are ignored: writing reports them.
void makePrivateFolders(const QString &root, const QString &path);

// Logs one line of the cache's own format: "Tavorn: no se pudo <verb> <name>: <reason>".
void logFailure(const char *verb, const QString &path, const QString &reason);

} // namespace tavorn::CacheFile
