#pragma once

#include "model/Product.h"
#include "model/Service.h"
#include "services/metrics/MetricsSnapshot.h"
#include "services/production/ProductionAlert.h"
#include "services/production/ProductionSnapshot.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

class UserDefaults;

// One short status line of the sidebar's production block: where the
// service stands for the product, in a word or a figure, and its level
// (none while it is read or cannot be judged).
struct SidebarProductionLine
{
    Service service;
    QString label; // the place: "Código", "Web"…
    QString value;
    std::optional<ProductionAlert::Level> level;
    QString help;

    bool operator==(const SidebarProductionLine &) const = default;
};

namespace SidebarProductionLines {

using Line = SidebarProductionLine;

// "Código", "Web", "Apps", "App Store", "Google Play", "Base de datos",
// "Analítica", "Pagos", "Diseño".
QString label(Service service);
// One line per production or metrics service linked to the product, in the
// catalogue's order; with more than one payments service linked, each of
// those is labelled with its name.
QList<Line> lines(const Product &product, const std::optional<ProductionSnapshot> &snapshot,
                  const std::optional<MetricsSnapshot> &metrics, const UserDefaults &defaults);
// A production service's line from its part of the snapshot.
Line line(Service service, const std::optional<ProductionSnapshot> &snapshot);
// A metrics service's line from the metrics snapshot.
Line metricsLine(Service service, const std::optional<MetricsSnapshot> &metrics);
// The line of a service whose read failed: "revisar", with the failure as
// its help.
Line problem(Service service, const QString &error);

} // namespace SidebarProductionLines

} // namespace tavorn
