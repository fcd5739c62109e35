#pragma once

#include "services/metrics/MetricsEndpoints.h"
#include "services/metrics/MetricsRevenue.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace tavorn {

class HttpClient;

// A Polar organisation's active subscriptions (one page of 100) with an
// organisation access token that reads them: their MRR and how many there
// are.
class PolarClient
{
public:
    explicit PolarClient(QString key, MetricsEndpoints endpoints = MetricsEndpoints::main());

    QCoro::Task<MetricsRevenue> revenue() const;

private:
    QString m_key;
    MetricsEndpoints m_endpoints;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace tavorn
