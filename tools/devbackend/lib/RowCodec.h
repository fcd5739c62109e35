#pragma once

#include "TableRegistry.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace tavorn::devbackend {

// Turns values between the wire (JSON, filter text) and SQLite, by column
// type. A value of the wrong shape throws ApiFailure with the answer a
// Postgres backend gives ("22P02 invalid input syntax…").
namespace RowCodec {
QVariant fromJson(const Column &column, const QJsonValue &value);
QVariant fromFilterText(const Column &column, const QString &text);
QJsonValue toJson(const Column &column, const QVariant &stored);
QString sqlType(ColumnType type);
QString quoted(const QString &identifier); // "name", for names from the registry only
} // namespace RowCodec

} // namespace tavorn::devbackend
