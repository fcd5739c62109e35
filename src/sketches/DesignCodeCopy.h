#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavorn::DesignCodeCopy {

// The copy of a product's GitHub repository that the sketch job reads the
// design system from: <caches>/Tavorn/repos/<owner>__<name>, reused for a
// day after its download. The copy may be anyone's code: Claude Code runs
// there without the folder's own settings.

// The folder for "owner/name"; nothing for a name that is not a safe GitHub
// repository name or would lie outside the repos folder.
std::optional<QString> folder(const QString &fullName);

// The empty file whose modification time says when the copy was downloaded.
QString marker(const QString &folder);

// A marker younger than a day (or dated in the future) at `now`.
bool isFresh(const QString &folder, const QDateTime &now);

// Writes the marker dated `now`; false when it cannot be written.
bool markDownloaded(const QString &folder, const QDateTime &now);

} // namespace tavorn::DesignCodeCopy
