#pragma once

#include "StubService.h"

#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// Polar's API as Tavorn reads it, from a fixture a test loads (or
// tavorn-services from <data>/polar.json):
//
//   {"token": "polar_oat_…",
//    "items": [{"amount": 900, "currency": "eur", "recurring_interval": "month"}],
//    "pagination": {"total_count": 1, "max_page": 1},
//    "answers": {"/v1/subscriptions/": {"status": 500}}}
//
// GET "/v1/subscriptions/" only with active=true and limit=100 (else 422);
// another bearer token answers 401, with Polar's {"error", "detail"} body.
class PolarStub final : public StubService
{
public:
    static inline const QString serviceName = u"polar"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }

private:
    QJsonObject m_fixture;
};

} // namespace tavorn::servicestubs
