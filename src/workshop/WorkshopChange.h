#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

namespace tavorn {

// A file the workshop's branch changed since it began, with its line counts
// (0 and 0 for a binary file).
struct WorkshopChange
{
    QString file; // relative to the repository's root, as git gives it
    int added = 0;
    int removed = 0;

    // The entries of "git diff --numstat -z": counts and a raw path per
    // NUL-ended record; a count that is not a number (a binary file's "-")
    // reads 0, a record without two tabs is skipped.
    static QList<WorkshopChange> listFromNumstat(QStringView output);

    friend bool operator==(const WorkshopChange &, const WorkshopChange &) = default;
};

inline size_t qHash(const WorkshopChange &change, size_t seed = 0)
{
    return qHashMulti(seed, change.file, change.added, change.removed);
}

} // namespace tavorn
