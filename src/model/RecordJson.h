#pragma once

// Helpers shared by the records' JSON coding: the vocabulary as raw strings
// and UUIDs in the upper case of the records' own JSON.

#include "model/PageKind.h"
#include "model/PageStatus.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <optional>

namespace tavorn::Json {

template <> struct Reader<PageKind>
{
    static PageKind read(const QJsonValue &v, const QString &key)
    {
        const auto kind = PageKind::fromRawValue(Reader<QString>::read(v, key));
        if (!kind)
            wrongType(key, "un tipo de página");
        return *kind;
    }
};

template <> struct Reader<PageStatus>
{
    static PageStatus read(const QJsonValue &v, const QString &key)
    {
        const auto status = PageStatus::fromRawValue(Reader<QString>::read(v, key));
        if (!status)
            wrongType(key, "un estado de página");
        return *status;
    }
};

} // namespace tavorn::Json

namespace tavorn::RecordJson {

inline QJsonValue uuid(const QUuid &id)
{
    return Uuid::upper(id);
}

inline void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<QUuid> &id)
{
    if (id)
        object.insert(key, uuid(*id));
}

inline QJsonArray uuids(const QList<QUuid> &ids)
{
    QJsonArray array;
    for (const QUuid &id : ids)
        array.append(uuid(id));
    return array;
}

} // namespace tavorn::RecordJson
