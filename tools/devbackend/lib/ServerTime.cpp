/*
 * Converts between microseconds since 1970 and the UTC text the backend writes, and hands out
 * timestamps that never repeat. parse() undoes format() and also takes other zones, a space for
 * the T and shorter fractions, so parsing and formatting again brings such input to the one
 * fixed-width form. nowMicros() remembers its last answer, so the order holds per ServerClock
 * object and not across several.
 */
#include "ServerTime.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

QString ServerTime::format(qint64 micros)
{
    // Floored, so a time before 1970 keeps a fraction of 0 to 999999.
    qint64 wholeSeconds = micros / 1000000;
    qint64 fraction = micros % 1000000;
    // For -1 the division gives 0 and the remainder -1; this step turns them into second -1 and
    // fraction 999999.
    if (fraction < 0) {
        fraction += 1000000;
        --wholeSeconds;
    }
    const QDateTime seconds = QDateTime::fromSecsSinceEpoch(wholeSeconds, Qt::UTC);
    return seconds.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + QLatin1Char('.')
        + u"%1"_s.arg(fraction, 6, 10, QLatin1Char('0')) + u"+00:00"_s;
}

std::optional<qint64> ServerTime::parse(const QString &text)
{
    static const QRegularExpression pattern(
        uR"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}:\d{2})(?:\.(\d{1,6}))?(Z|[+-]\d{2}:\d{2})$)"_s);
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime base
        = QDateTime::fromString(match.captured(1) + QLatin1Char('T') + match.captured(2) + u"Z"_s, Qt::ISODate);
    if (!base.isValid())
        return std::nullopt;
    const QString zone = match.captured(4);
    if (zone != QLatin1String("Z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int offset = sign * (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60);
        // Local time minus its offset is UTC: 11:30 at +02:00 becomes 09:30.
        base = base.addSecs(-offset);
    }
    if (base.date().year() < 1 || base.date().year() > 9999)
        return std::nullopt; // the text would not have four digits of year

    // Digits count from the left: ".25" becomes 250000 microseconds, not 25.
    const QString fraction = match.captured(3).leftJustified(6, QLatin1Char('0'));
    return base.toMSecsSinceEpoch() * 1000 + (match.captured(3).isEmpty() ? 0 : fraction.toLongLong());
}

qint64 ServerClock::nowMicros()
{
    // The clock has milliseconds; the wall clock's microseconds fill the rest
    // so the text looks like a real backend's.
    const qint64 wallMicros
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    const qint64 candidate = m_clock.now().toMSecsSinceEpoch() * 1000 + wallMicros % 1000;
    // When the clock stands still or steps back, the last value plus one wins.
    m_last = std::max(candidate, m_last + 1);
    return m_last;
}

} // namespace tavorn::devbackend
