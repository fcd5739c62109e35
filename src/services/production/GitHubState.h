#pragma once

#include "github/GitHubRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// The GitHub part of a production snapshot: what the linked repository
// shows now.
struct GitHubState
{
    QString repo; // "owner/name", as the product links it
    QList<GitHubCommit> commits; // newest first, at most 15
    QList<GitHubPull> openPulls; // at most 20
    std::optional<GitHubRelease> latestRelease; // the newest published one
    QList<GitHubCheckRun> checks; // of the newest commit; empty when unread
};

} // namespace tavorn
