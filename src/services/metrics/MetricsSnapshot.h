#pragma once

#include "model/Service.h"
#include "services/metrics/MetricsRevenue.h"
#include "services/metrics/PostHogRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace tavorn {

// What one metrics load read of a product's linked services: PostHog's
// people per week (oldest first, the last being this week) and own events,
// each payments service's revenue, and the failure text of each service
// whose read failed. Kept in memory only.
struct MetricsSnapshot
{
    QList<MetricsPoint> weeklyUsers;
    QList<MetricsEvent> events;
    QHash<Service, MetricsRevenue> revenue;
    QHash<Service, QString> errors;
    // When the load that made it began.
    QDateTime fetchedAt;

    friend bool operator==(const MetricsSnapshot &, const MetricsSnapshot &) = default;
};

} // namespace tavorn
