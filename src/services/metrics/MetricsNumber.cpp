/*
 * Reads loosely typed JSON cells as doubles and writes doubles as whole numbers. Reading falls
 * back to 0, while writing shows a dash for what has no 64-bit whole form, so a value that cannot
 * be shown is not mistaken for zero.
 */
#include "services/metrics/MetricsNumber.h"

#include <charconv>
#include <cmath>
#include <system_error>

using namespace Qt::StringLiterals;

namespace tavorn::MetricsNumber {

namespace {

double fromText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    // strtod's leading plus, which from_chars leaves to the caller.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // All of the text has to be consumed, so "12 " gives 0, and so does a number too large for a
    // double, such as "1e999".
    if (error != std::errc() || end != last || first == last)
        return 0;
    return value;
}

} // namespace

double number(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return fromText(value.toString());
    return 0;
}

std::optional<qint64> whole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    const double truncated = std::trunc(value);
    // 2^63 is the first double past the range; -2^63 is inside it.
    if (truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return std::nullopt;
    return qint64(truncated);
}

QString wholeText(double value)
{
    if (const std::optional<qint64> digits = whole(value))
        return QString::number(*digits);
    return u"—"_s;
}

} // namespace tavorn::MetricsNumber
