/*
 * Maps a repository name to its folder in the cache and tells whether the copy there is recent.
 * The age comes from the modification time of a marker file inside the folder, which
 * markDownloaded sets and isFresh reads.
 */
#include "sketches/DesignCodeCopy.h"

#include "github/RepoName.h"
#include "pm/RepoCheckout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tavorn::DesignCodeCopy {

namespace {

constexpr qint64 freshSeconds = 86'400;

} // namespace

std::optional<QString> folder(const QString &fullName)
{
    if (!RepoName::isValid(fullName))
        return std::nullopt;
    const QString root = QDir::cleanPath(RepoCheckout::cacheRoot());
    // A copy, because replace() edits in place. "owner/repo" becomes "owner__repo", a single
    // folder directly under the root.
    QString name = fullName;
    const QString folder = root + u'/' + name.replace(u'/', u"__"_s);
    // The removal before each download must never reach past the repos folder.
    if (QDir::cleanPath(folder) != folder || !folder.startsWith(root + u'/') || folder.size() <= root.size() + 1)
        return std::nullopt;
    return folder;
}

QString marker(const QString &folder)
{
    return folder + u"/.tavorn-descargado"_s;
}

bool isFresh(const QString &folder, const QDateTime &now)
{
    const QFileInfo info(marker(folder));
    if (!info.exists())
        return false;
    const QDateTime downloaded = info.lastModified();
    // The limit itself is stale: 86,399 seconds is fresh, 86,400 is not.
    return downloaded.isValid() && downloaded.secsTo(now) < freshSeconds;
}

bool markDownloaded(const QString &folder, const QDateTime &now)
{
    QFile file(marker(folder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Needs the file open. It stores the caller's `now`, not the time of writing; if that fails
    // the result is false although the marker exists.
    const bool dated = file.setFileTime(now, QFileDevice::FileModificationTime);
    file.close();
    return dated;
}

} // namespace tavorn::DesignCodeCopy
