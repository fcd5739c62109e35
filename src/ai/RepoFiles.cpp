/*
 * Resolves paths, compares them with a root and reads bounded amounts of regular files. The path
 * comparison is purely textual, so both sides should come from resolved() first. Reading checks
 * the opened descriptor rather than the path, so the file that is checked is the one that is read.
 */
#include "ai/RepoFiles.h"

#include <QDir>
#include <QFileInfo>

#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavorn::RepoFiles {

namespace {

// The array size must match the list: a larger number would add empty names at the end.
constexpr std::array<QByteArrayView, 17> skippedFolders{
    ".git",   "node_modules", ".build", "build",       "dist",  "DerivedData", "Pods",   ".next",    ".vercel",
    "vendor", ".venv",        "venv",   "__pycache__", ".expo", "coverage",    ".turbo", ".swiftpm",
};

// Closes the descriptor on every way out.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QString resolved(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    // Moves missing names from the end of the path into rest until something exists. If only /a
    // exists and links to /x, "/a/b/c.txt" leaves rest as "b/c.txt" and gives "/x/b/c.txt".
    while (true) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + u'/' + rest);
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash < 0)
            return QDir::cleanPath(path);
        const QString name = existing.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + u'/' + rest;
        existing = slash == 0 ? u"/"_s : existing.left(slash);
    }
}

bool isWithin(const QString &path, const QString &root)
{
    if (path == root)
        return true;
    // The closing slash keeps "/repo-old" from counting as inside "/repo"; the root "/" already
    // has one.
    return path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

bool isSkippedFolder(QByteArrayView name)
{
    for (const QByteArrayView skipped : skippedFolders) {
        if (name == skipped)
            return true;
    }
    return false;
}

std::optional<FileBytes> readRegular(const QByteArray &nativePath, qint64 maxBytes, std::optional<qint64> sizeLimit)
{
    const Descriptor file{::open(nativePath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return std::nullopt;
    struct stat status
    { };
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    if (sizeLimit && status.st_size > *sizeLimit)
        return std::nullopt;
    FileBytes read;
    read.size = status.st_size;
    read.bytes.resize(qsizetype(std::min<qint64>(maxBytes, status.st_size)));
    qsizetype filled = 0;
    // A read may return fewer bytes than asked for, so it repeats until the buffer is full. An
    // early end, as when the file has shrunk, leaves the shorter content.
    while (filled < read.bytes.size()) {
        const ssize_t got = ::read(file.fd, read.bytes.data() + filled, size_t(read.bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    read.bytes.truncate(filled);
    return read;
}

} // namespace tavorn::RepoFiles
