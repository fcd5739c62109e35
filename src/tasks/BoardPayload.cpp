/*
 * Writes and reads the text a dragged card carries, with a prefix for tasks and insights and the
 * bare id for pages.
 */
#include "tasks/BoardPayload.h"

#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn::BoardPayload {

namespace {

const QString taskPrefix = u"tarea:"_s;
const QString insightPrefix = u"aviso:"_s;

// The prefix must match in case as well, so "Tarea:" is refused; only what follows it is parsed as
// an id.
std::optional<QUuid> prefixed(QStringView text, const QString &prefix)
{
    if (!text.startsWith(prefix))
        return std::nullopt;
    return Uuid::parse(text.mid(prefix.size()));
}

} // namespace

QString task(const QUuid &id)
{
    return taskPrefix + Uuid::upper(id);
}

QString insight(const QUuid &id)
{
    return insightPrefix + Uuid::upper(id);
}

QString page(const QUuid &id)
{
    return Uuid::upper(id);
}

std::optional<QUuid> taskID(QStringView text)
{
    return prefixed(text, taskPrefix);
}

std::optional<QUuid> insightID(QStringView text)
{
    return prefixed(text, insightPrefix);
}

// A task's or insight's text fails here because its prefix is not part of a UUID.
std::optional<QUuid> pageID(QStringView text)
{
    return Uuid::parse(text);
}

} // namespace tavorn::BoardPayload
