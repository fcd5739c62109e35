#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace tavorn::ServerDate {

// The instant of a backend timestamp: ISO 8601 with a required zone, any
// fraction of seconds (microseconds are cut to milliseconds). Gives nothing
// for anything else, a text without a zone included.
[[nodiscard]] std::optional<QDateTime> parse(QStringView text);

} // namespace tavorn::ServerDate
