#include "backend/CacheFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tavorn::CacheFile {

namespace {

constexpr QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

void logFailure(const char *verb, const QString &path, const QString &reason)
{
    qWarning("Tavorn: no se pudo %s %s: %s", verb, qUtf8Printable(QFileInfo(path).fileName()), qUtf8Printable(reason));
}

bool write(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        logFailure("escribir", path, file.errorString());
        return false;
    }
    // The temporary file takes these before it replaces the target.
    file.setPermissions(privateFile);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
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
        if (!QDir().mkdir(current, privateFolder))
            QFile::setPermissions(current, privateFolder);
    }
}

} // namespace tavorn::CacheFile
