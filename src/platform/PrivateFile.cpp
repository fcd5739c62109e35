/*
 * Creates files in a folder closed to other users and ties each file's life to an object holding
 * an open, locked descriptor. create() checks the folder, writes the content and hands over the
 * object; destroying it deletes the file, while keep() gives that duty up. The kernel drops a lock
 * when its holder dies, which is how removeStale() recognises abandoned files.
 */
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Reads errno, so it must run before another system call can overwrite it.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

Error folderError(const QString &folder, const QString &reason)
{
    return Error(u"No se ha podido preparar la carpeta privada %1: %2"_s.arg(folder, reason));
}

} // namespace

QString privateFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString folder = QDir(base).filePath(u"tavorn"_s);
    const QByteArray native = QFile::encodeName(folder);
    QDir().mkpath(base);
    // An existing entry is accepted here because the checks below decide whether it will do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw folderError(folder, systemReason());
    struct stat info
    { };
    // lstat describes a symbolic link itself, not its target, so a link under this name fails the
    // folder test.
    if (::lstat(native.constData(), &info) != 0)
        throw folderError(folder, systemReason());
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw folderError(folder, u"no es una carpeta nuestra"_s);
    // A folder of ours with looser bits, such as 0755, is tightened to 0700 instead of refused.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw folderError(folder, systemReason());
    return folder;
}

PrivateFile PrivateFile::create(const QString &name, const QByteArray &content, mode_t mode)
{
    const QString path = QDir(privateFolder()).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes an existing name an error, so content never lands in a file somebody else
    // prepared.
    const int descriptor = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor < 0)
        throw Error(u"No se ha podido crear %1: %2"_s.arg(path, systemReason()));
    // Owns the file before anything is written: a throw below runs the destructor, which deletes
    // the partial file.
    PrivateFile file(path, descriptor);
    ::flock(descriptor, LOCK_EX);
    qsizetype written = 0;
    // write() may take fewer bytes than asked: if 4 of 10 go through, the next turn offers the
    // other 6. An interrupted call is simply repeated.
    while (written < content.size()) {
        const ssize_t step = ::write(descriptor, content.constData() + written, size_t(content.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            throw Error(u"No se ha podido escribir %1: %2"_s.arg(path, systemReason()));
        written += step;
    }
    // The umask may have taken bits off an executable script.
    ::fchmod(descriptor, mode);
    return file;
}

void PrivateFile::removeStale(const QString &pattern)
{
    QString folder;
    try {
        folder = privateFolder();
    } catch (const Error &) {
        // Cleaning up is optional work, so an unusable folder ends it quietly.
        return;
    }
    const QDir dir(folder);
    for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        // LOCK_NB makes this fail at once, instead of waiting, while a running owner holds the
        // lock; the file then stays.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            ::unlink(native.constData());
        ::close(descriptor);
    }
}

PrivateFile::PrivateFile(PrivateFile &&other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_descriptor(std::exchange(other.m_descriptor, -1))
{ }

PrivateFile &PrivateFile::operator=(PrivateFile &&other) noexcept
{
    if (this != &other) {
        // The file held so far is deleted before the other one is taken over.
        remove();
        m_path = std::exchange(other.m_path, {});
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

PrivateFile::~PrivateFile()
{
    remove();
}

QString PrivateFile::keep()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    // With no descriptor and an empty path, the destructor has nothing left to delete. Closing
    // also gave up the lock, so removeStale() would delete a kept file whose name matches its
    // pattern.
    m_descriptor = -1;
    return std::exchange(m_path, {});
}

void PrivateFile::remove()
{
    // Unlinked while the lock is still held, so the name is gone before the lock is released.
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_path.clear();
    m_descriptor = -1;
}

} // namespace tavorn
