#pragma once

#include "model/Product.h"
#include "model/Service.h"
#include "start/ProjectStatus.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

class UserDefaults;

// One service worth connecting, and what connecting it would let Tavorn see.
struct ServiceAdvice
{
    Service service;
    QString reason;

    bool operator==(const ServiceAdvice &) const = default;

    // Most important first, each service once (its first reason): the
    // services the code folder shows but the product lacks, then GitHub,
    // analytics, payments, the stores beside Expo and Vercel for a web. The
    // folder's status is the selected product's; the links are `product`'s.
    static QList<ServiceAdvice> of(const Product &product, const std::optional<ProjectStatus> &project,
                                   const UserDefaults &defaults);
};

} // namespace tavorn
