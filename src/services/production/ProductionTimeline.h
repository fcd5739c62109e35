#pragma once

#include "model/ColorPair.h"
#include "model/Service.h"
#include "services/production/ProductionSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

// One thing that happened on a service: a commit, a deployment, a build, a
// migration…, as the production screen's history lists it.
struct ProductionEvent
{
    QString id;
    QDateTime date;
    QString icon; // a symbol name
    ColorPair color;
    QString title;
    QString effect;
    std::optional<QUrl> link;

    bool operator==(const ProductionEvent &) const = default;
};

namespace ProductionTimeline {

// The history of `service` in the snapshot, newest first; events of equal
// dates keep the order they were built in. Only GitHub, Vercel, Expo, the
// App Store and Supabase have one.
QList<ProductionEvent> events(Service service, const std::optional<ProductionSnapshot> &snapshot);

// The date given to what has none: before every other date.
QDateTime distantPast();

} // namespace ProductionTimeline

} // namespace tavorn
