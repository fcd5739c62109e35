#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

namespace tavorn {

// The distinct people active in one week, from its start as PostHog gave it.
struct MetricsPoint
{
    QDateTime date;
    double value = 0;

    friend bool operator==(const MetricsPoint &, const MetricsPoint &) = default;
};

// One of the product's own events: how often it happened in the last 7 days
// and in the 7 days before.
struct MetricsEvent
{
    QString name;
    double thisWeek = 0;
    double lastWeek = 0;

    friend bool operator==(const MetricsEvent &, const MetricsEvent &) = default;
};

inline size_t qHash(const MetricsPoint &point, size_t seed = 0)
{
    return qHashMulti(seed, point.date, point.value);
}

inline size_t qHash(const MetricsEvent &event, size_t seed = 0)
{
    return qHashMulti(seed, event.name, event.thisWeek, event.lastWeek);
}

} // namespace tavorn
