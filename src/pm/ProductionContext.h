#pragma once

#include "services/clients/SupabaseManagementRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavorn {

class AppState;
struct Product;

// The one-line picture of a product's production that the daily review and
// the analyses put into their prompts: what is linked, the production
// alerts, the database advisor's findings, the metrics and the services worth
// connecting. Texts that come from the services are quoted as data.
struct ProductionContext
{
    struct Advice
    {
        QString serviceName;
        QString reason;
    };

    std::optional<QString> githubRepo;
    bool vercel = false;
    bool expo = false;
    QStringList alertTitles;
    QList<SupabaseLint> securityLints;
    std::optional<QString> metrics;
    QList<Advice> advice;

    // What the application holds now for `product`, selected or not.
    static ProductionContext of(const AppState &state, const Product &product);

    // The parts joined by ", ", or "sin servicios conectados" when none
    // applies.
    QString text() const;

    static constexpr qsizetype maxAlerts = 5;
    static constexpr qsizetype maxLints = 8;
};

} // namespace tavorn
