#pragma once

#include "services/metrics/MetricsEndpoints.h"
#include "services/metrics/MetricsRevenue.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace tavorn {

class HttpClient;

// A RevenueCat project's metrics overview with a secret v2 key that reads
// metrics: the MRR and the other overview figures, labelled in Spanish.
class RevenueCatClient
{
public:
    RevenueCatClient(QString projectID, QString key, MetricsEndpoints endpoints = MetricsEndpoints::main());

    // A project id that is not one throws "RevenueCat no encuentra ese
    // proyecto." before anything is sent.
    QCoro::Task<MetricsRevenue> revenue() const;

    static bool isValidProjectID(const QString &projectID);

private:
    QString m_projectID;
    QString m_key;
    MetricsEndpoints m_endpoints;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace tavorn
