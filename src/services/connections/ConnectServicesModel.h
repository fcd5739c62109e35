#pragma once

#include "model/Service.h"
#include "services/metrics/ServiceAdvice.h"

#include <QList>

namespace tavorn {

class AppState;

// What the connect screen shows: the advice rows (at most three) and one
// card per production service, each linked or not to the selected product.
struct ConnectServicesModel
{
    struct Card
    {
        Service service;
        bool connected = false;
        bool operator==(const Card &) const = default;
    };
    static constexpr int adviceShown = 3;

    QList<ServiceAdvice> advice;
    QList<Card> cards;

    bool operator==(const ConnectServicesModel &) const = default;

    static ConnectServicesModel of(const AppState &state);
};

} // namespace tavorn
