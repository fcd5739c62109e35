#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace tavorn {

// The folder for files that hold secrets while a child program reads them:
// "tavorn" under XDG_RUNTIME_DIR (the cache folder when that is unset or
// relative),
// mode 0700, owned by us. Throws Error when it cannot be made private.
QString privateFolder();

// A file only its owner may use, made new (never over an existing one) with
// mode 0600 (or 0700 for a script) in the private folder, and removed when
// the object goes unless kept. While
// it exists it holds a lock, so removeStale() can tell the files of a run
// that crashed from those in use.
class PrivateFile final
{
public:
    // Throws Error, in Spanish, when the file cannot be made and written
    // whole; nothing is left behind then.
    static PrivateFile create(const QString &name, const QByteArray &content, mode_t mode = 0600);
    // Removes the files matching `pattern` ("tavorn-mcp-*.json") in the
    // private folder that no living process holds.
    static void removeStale(const QString &pattern);

    PrivateFile(PrivateFile &&other) noexcept;
    PrivateFile &operator=(PrivateFile &&other) noexcept;
    PrivateFile(const PrivateFile &) = delete;
    PrivateFile &operator=(const PrivateFile &) = delete;
    ~PrivateFile();

    const QString &path() const { return m_path; }
    // Deletes the file now; a failure is ignored.
    void remove();
    // Leaves the file in place for good (a script another program opens
    // later) and gives its path.
    QString keep();

private:
    PrivateFile(QString path, int descriptor) : m_path(std::move(path)), m_descriptor(descriptor) { }

    QString m_path;
    int m_descriptor = -1;
};

} // namespace tavorn
