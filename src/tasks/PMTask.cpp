/*
 * Converts a task between its JSON row and the struct, and hashes it over the same fields that
 * equality compares. Reading is strict and throws at the first bad key, so no half-filled task is
 * returned.
 */
#include "tasks/PMTask.h"

#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace tavorn {

PMTask PMTask::fromJson(const QJsonObject &row)
{
    using namespace Json;
    PMTask task;
    task.id = required<QUuid>(row, u"id"_s);
    task.title = required<QString>(row, u"title"_s);
    const QString status = required<QString>(row, u"status"_s);
    // An unknown status is an error rather than a default, so a task never shows up under a status
    // it does not have.
    const auto known = TaskStatus::fromRawValue(status);
    if (!known)
        throw DecodeError(u"«status» no es un estado de tarea: %1"_s.arg(status));
    task.status = *known;
    task.position = required<double>(row, u"position"_s);
    task.productID = required<QUuid>(row, u"product_id"_s);
    task.pageID = optional<QUuid>(row, u"page_id"_s);
    task.sprintID = optional<QUuid>(row, u"sprint_id"_s);
    return task;
}

QJsonObject PMTask::toJson() const
{
    QJsonObject row{
        {u"id"_s, Uuid::lower(id)},
        {u"title"_s, title},
        {u"status"_s, status.rawValue()},
        {u"position"_s, position},
        {u"product_id"_s, Uuid::lower(productID)},
    };
    if (pageID)
        row.insert(u"page_id"_s, Uuid::lower(*pageID));
    if (sprintID)
        row.insert(u"sprint_id"_s, Uuid::lower(*sprintID));
    return row;
}

size_t qHash(const PMTask &task, size_t seed)
{
    // A missing page or sprint hashes like a null id. Such tasks may share a hash, but equality
    // still tells them apart.
    return qHashMulti(seed, task.id, task.productID, task.pageID.value_or(QUuid()), task.sprintID.value_or(QUuid()),
                      task.title, task.status, task.position);
}

} // namespace tavorn
