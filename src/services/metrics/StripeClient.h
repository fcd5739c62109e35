#pragma once

#include "services/metrics/MetricsEndpoints.h"
#include "services/metrics/MetricsRevenue.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <utility>

namespace tavorn {

class HttpClient;

// Stripe's MRR and takings with a restricted key that reads subscriptions
// and charges: the active subscriptions (one page of 100, their prices
// expanded) and the charges of the 30 days before `now` (one page of 100).
class StripeClient
{
public:
    explicit StripeClient(QString key, MetricsEndpoints endpoints = MetricsEndpoints::main());

    QCoro::Task<MetricsRevenue> revenue(QDateTime now) const;

    // The recurring part of one subscription's MRR from its "items".
    static double monthly(const QJsonObject &subscription, QString &currency);

private:
    using Query = QList<std::pair<QString, QString>>;
    // An object answer of "/v1/<path>", or an empty one.
    QCoro::Task<QJsonObject> get(QString path, Query query) const;

    QString m_key;
    MetricsEndpoints m_endpoints;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace tavorn
