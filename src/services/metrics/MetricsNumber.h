#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tavorn::MetricsNumber {

// A numeric cell of a metrics answer, read leniently: a JSON number as it
// is, a boolean as 1 or 0, a string only when all of it is a decimal number
// in the C locale ("12" but not "12 " or "doce"), anything else 0. Never
// fails; "inf" and "nan" read as what they say.
double number(const QJsonValue &value);

// The value with its fraction dropped, or nothing when it has no whole form
// (infinite, not a number, or beyond 64 bits).
std::optional<qint64> whole(double value);
// whole() in plain digits, or "—" for a value without one.
QString wholeText(double value);

} // namespace tavorn::MetricsNumber
