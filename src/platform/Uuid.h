#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace tavorn::Uuid {

// Lower case: the form of the wire, file names, links, filters and most
// settings keys.
QString lower(const QUuid &id);

// Upper case: the form inside the records' own JSON and a few settings keys.
QString upper(const QUuid &id);

// Strict: exactly 36 characters, 8-4-4-4-12 hexadecimal digits in either
// case, no braces. Anything else gives nothing.
[[nodiscard]] std::optional<QUuid> parse(QStringView text);

} // namespace tavorn::Uuid
