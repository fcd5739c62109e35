#pragma once

#include "model/PageSummary.h"
#include "model/Service.h"
#include "services/metrics/MetricsChange.h"
#include "services/metrics/PostHogRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// What the screen of one metrics service shows for the selected product,
// computed from the state on every redraw.
struct MetricsServiceModel
{
    struct Tile
    {
        QString title;
        QString value;
        std::optional<MetricsChange> change;
        friend bool operator==(const Tile &, const Tile &) = default;
    };
    struct EventRow
    {
        QString name;
        QString thisWeek;
        QString lastWeek;
        std::optional<MetricsChange> change;
        friend bool operator==(const EventRow &, const EventRow &) = default;
    };
    enum class Events { none, table, missing };

    Service service = Service::posthog;
    bool hasProduct = false;
    bool loading = false;
    bool connected = false;
    QString status;
    std::optional<QString> error;
    // PostHog: three tiles, the chart's points (two or more) and the events;
    // a payments service: the MRR and its figures, or none while waiting.
    QList<Tile> tiles;
    QList<MetricsPoint> chart;
    Events events = Events::none;
    QList<EventRow> eventRows;
    bool waitingForRevenue = false;
    bool partial = false;
    QList<PageSummary> decisions;

    friend bool operator==(const MetricsServiceModel &, const MetricsServiceModel &) = default;

    static MetricsServiceModel of(const AppState &state, Service service);

    static const QString noEventsText;
    static const QString noDecisionsText;
    static const QString partialText;
};

} // namespace tavorn
