#pragma once

#include "design/FigmaRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

// What Tavorn holds of one linked Figma file on this run.
struct DesignFileState
{
    // As last loaded successfully; kept through later failures.
    std::optional<FigmaFile> file;
    // As last loaded, in Figma's order, then those posted from here since.
    QList<FigmaComment> comments;
    // Who saved the newest version, when known.
    std::optional<QString> lastVersionBy;
    // Frame id → the file URL of its PNG in the cache; only PNGs on disk.
    QHash<QString, QUrl> images;
    // When the last load got its answers, whether it worked or not.
    std::optional<QDateTime> fetchedAt;
    // Why the last load failed; none after a success.
    std::optional<QString> error;
    // Flipped by every markSeen(), so views of the changed mark redraw.
    bool seenChanged = false;

    friend bool operator==(const DesignFileState &, const DesignFileState &) = default;
};

} // namespace tavorn
