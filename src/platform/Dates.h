#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavorn {

// Seconds since 2001-01-01 00:00:00 UTC: how the records' own JSON writes a
// date. Instants carry millisecond precision (QDateTime's), so a value
// written from one reads back as the same instant.
namespace ReferenceDate {
// About 300,000 years either way: far past any real date, far below where
// milliseconds since 1970 would overflow.
constexpr double maxSeconds = 1e13;
double toSeconds(const QDateTime &instant);
// Throws Json::DecodeError for a value that is not finite or past maxSeconds
// (read from a damaged file, it is no date).
QDateTime fromSeconds(double seconds);
} // namespace ReferenceDate

// Strict ISO 8601 internet date and time: "YYYY-MM-DDTHH:MM:SS", an optional
// fraction, and a required zone ("Z" or "+HH:MM"/"-HH:MM").
namespace IsoDate {
enum class Fraction { Optional, Forbidden, Required };

// Fractions longer than three digits are rejected; callers that accept
// microseconds cut them first. Gives nothing on any deviation.
[[nodiscard]] std::optional<QDateTime> parse(QStringView text, Fraction fraction = Fraction::Optional);

// "2024-05-01T10:00:00.123Z": UTC with milliseconds.
QString formatUtcMillis(const QDateTime &instant);

// "2024-05-01T10:00:00Z": UTC without a fraction.
QString formatUtc(const QDateTime &instant);
} // namespace IsoDate

} // namespace tavorn
