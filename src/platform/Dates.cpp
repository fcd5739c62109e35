/*
 * Converts instants to and from two written forms, seconds counted from 2001 and ISO 8601 text.
 * Reading is strict: a number out of range throws, and malformed text gives nothing. parse()
 * checks the fixed positions first, then the fraction and the zone, and only then asks Qt whether
 * that date and time exist.
 */
#include "platform/Dates.h"

#include "platform/Json.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 referenceEpochMs = 978307200000LL;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads `count` ASCII digits at `pos`; -1 when any is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    // Tested before any character is read, so a text cut short gives -1 instead of an index past
    // its end.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

namespace ReferenceDate {

double toSeconds(const QDateTime &instant)
{
    // The subtraction is done in integers, and only the small difference becomes a double: 1500 ms
    // past the reference gives 1.5.
    return double(instant.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

QDateTime fromSeconds(double seconds)
{
    // NaN needs the finite test, since it compares false with the limit. Both tests must come
    // before llround(), whose result is unspecified for values that do not fit.
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxSeconds)
        throw Json::DecodeError(u"fecha fuera de rango (%1)"_s.arg(seconds));
    // Rounded, not cut, so a product a hair below a whole millisecond does not land on the one
    // before.
    const qint64 ms = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + ms, Qt::UTC);
}

} // namespace ReferenceDate

namespace IsoDate {

std::optional<QDateTime> parse(QStringView text, Fraction fraction)
{
    // YYYY-MM-DDTHH:MM:SS is 19 characters.
    if (text.size() < 20)
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;

    qsizetype pos = 19;
    int millis = 0;
    if (pos < text.size() && text[pos] == u'.') {
        if (fraction == Fraction::Forbidden)
            return std::nullopt;
        ++pos;
        int count = 0;
        while (pos < text.size() && isDigit(text[pos])) {
            // Digits after the third are counted but not added, so a long fraction cannot overflow
            // and is rejected below.
            if (count < 3)
                millis = millis * 10 + (text[pos].unicode() - u'0');
            ++count;
            ++pos;
        }
        if (count == 0 || count > 3)
            return std::nullopt;
        // Scales to milliseconds: ".5" reads as 5 and becomes 500, ".05" also reads as 5 but
        // becomes 50.
        for (int i = count; i < 3; ++i)
            millis *= 10;
    } else if (fraction == Fraction::Required) {
        return std::nullopt;
    }

    if (pos >= text.size())
        return std::nullopt; // the zone is required
    int offsetSeconds = 0;
    if (text[pos] == u'Z') {
        ++pos;
    } else if (text[pos] == u'+' || text[pos] == u'-') {
        const int sign = text[pos] == u'+' ? 1 : -1;
        const int offsetHours = digits(text, pos + 1, 2);
        const int offsetMinutes = digits(text, pos + 4, 2);
        // The size test stands before the read of text[pos + 3], which it keeps in range.
        if (offsetHours < 0 || offsetMinutes < 0 || text.size() < pos + 6 || text[pos + 3] != u':')
            return std::nullopt;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // "-05:30" gives -(18000 + 1800) = -19800 seconds.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything after the zone, even a space, makes the text invalid.
    if (pos != text.size())
        return std::nullopt;

    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    // Refuses what digits alone let through, such as 30 February, hour 24 or second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime local(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!local.isValid())
        return std::nullopt;
    // The zone may carry the instant out of the years this format writes.
    const QDateTime utc = local.toUTC();
    // "0001-01-01T00:00:00+01:00" is valid as local time but falls before year 1 in UTC.
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

QString formatUtcMillis(const QDateTime &instant)
{
    // The Z is literal text in the pattern, so the conversion to UTC must come first or a local
    // time would be labelled as UTC.
    return instant.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s);
}

QString formatUtc(const QDateTime &instant)
{
    // Milliseconds are dropped, not rounded: 10:00:00.999 is written as 10:00:00.
    return instant.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

} // namespace IsoDate

} // namespace tavorn
