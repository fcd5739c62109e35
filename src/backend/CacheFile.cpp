#include "backend/CacheFile.h"

#include "backend/BackendLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavorn::CacheFile {

namespace {

constexpr QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::optional<QByteArray> read(const QString &path, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    const Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return errno == ELOOP ? fail(u"es un enlace simbólico"_s) : fail(systemError());
    struct stat info
    { };
    if (::fstat(file.fd, &info) != 0)
        return fail(systemError());
    if (!S_ISREG(info.st_mode))
        return fail(u"no es un archivo normal"_s);
    if (info.st_size > maxReadSize)
        return fail(u"ocupa más de %1 MB"_s.arg(maxReadSize / (1024 * 1024)));
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    // Stops at the size read above: a file that grows meanwhile is cut there.
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(systemError());
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

void logFailure(const char *verb, const QString &path, const QString &reason)
{
    qCWarning(backendLog, "Tavorn: no se pudo %s %s: %s", verb, qUtf8Printable(QFileInfo(path).fileName()),
              qUtf8Printable(reason));
}

bool write(const QByteArray &bytes, const QString &path)
{
    // QSaveFile writes to the target of a link: take the link away first.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        logFailure("escribir", path, u"es un enlace simbólico que no se pudo quitar"_s);
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile makes the real write of a small file
    // inside commit(), which on a full disk then puts the empty temporary
    // file in place of the old one and still succeeds. Written straight
    // through, every failure shows before commit() and the old file stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        logFailure("escribir", path, file.errorString());
        return false;
    }
    // The temporary file takes these before it replaces the target.
    file.setPermissions(privateFile);
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError || !file.commit()) {
        logFailure("escribir", path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

void makePrivateFolders(const QString &root, const QString &path)
{
    QDir().mkpath(root);
    const QString relative = QDir(root).relativeFilePath(path);
    QString current = QDir::cleanPath(root);
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
        current += u'/' + part;
        // A link in place of a folder is never followed, as a linked file is
        // never read: what it points to would be read and written, and take
        // the mode change. The link goes; what it points to stays untouched.
        if (QFileInfo(current).isSymLink()) {
            logFailure("usar", current, u"es un enlace simbólico: se usa una carpeta nueva en su lugar"_s);
            QFile::remove(current);
        }
        if (!QDir().mkdir(current, privateFolder))
            QFile::setPermissions(current, privateFolder);
    }
}

} // namespace tavorn::CacheFile
