#pragma once

#include "tasks/TaskStatus.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// A task of a product: a row of the backend table tasks. Tasks live only in
// the backend and in memory, never in the local cache.
struct PMTask
{
    QUuid id;
    QUuid productID;
    // The page the task belongs to, as a rule a spec; none for a free task.
    std::optional<QUuid> pageID;
    // None: the backlog.
    std::optional<QUuid> sprintID;
    QString title;
    TaskStatus status;
    // Sorts every list of tasks, lower first; any real value.
    double position = 0;

    // The row form: "page_id" and "sprint_id" may be missing or null; any
    // other key missing, of another type, or a status the app does not know
    // throws Json::DecodeError.
    [[nodiscard]] static PMTask fromJson(const QJsonObject &row);
    // The same keys, ids in lower case; absent optionals are left out.
    QJsonObject toJson() const;

    friend bool operator==(const PMTask &, const PMTask &) = default;
};

size_t qHash(const PMTask &task, size_t seed = 0);

} // namespace tavorn
