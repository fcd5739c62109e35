#pragma once

#include "StubService.h"

#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// RevenueCat's API v2 metrics overview, from a fixture a test loads (or
// tavorn-services from <data>/revenuecat.json):
//
//   {"key": "sk_…",
//    "projects": {"proj1a2b": {"metrics": [{"id": "mrr", "value": 420,
//                                           "unit": "$"}, …]}},
//    "answers": {"/v2/projects/proj1a2b/metrics/overview": {"status": 500}}}
//
// GET "/v2/projects/<id>/metrics/overview" only; another bearer key answers
// 401, an unknown project 404, with RevenueCat's {"type", "message"} body.
class RevenueCatStub final : public StubService
{
public:
    static inline const QString serviceName = u"revenuecat"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }

private:
    QJsonObject m_fixture;
};

} // namespace tavorn::servicestubs
