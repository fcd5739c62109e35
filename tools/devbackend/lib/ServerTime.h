#pragma once

#include "platform/Clock.h"

#include <QString>

#include <optional>

namespace tavorn::devbackend {

// Timestamps as the backend writes them: UTC with microseconds,
// "2026-03-01T09:30:05.250123+00:00". Equal-length text, so text order is
// time order.
namespace ServerTime {
QString format(qint64 microsSinceEpoch);
// ISO 8601 with a zone ("Z" or "+HH:MM") and up to six fraction digits.
std::optional<qint64> parse(const QString &text);
} // namespace ServerTime

// Hands out server timestamps from a Clock, each strictly later than the one
// before, so two writes in the same millisecond still order.
class ServerClock final
{
public:
    explicit ServerClock(Clock &clock) : m_clock(clock) { }
    QDateTime now() const { return m_clock.now(); }
    qint64 nowMicros();
    QString timestamp() { return ServerTime::format(nowMicros()); }

private:
    Clock &m_clock;
    qint64 m_last = 0;
};

} // namespace tavorn::devbackend
