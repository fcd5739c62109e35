#pragma once

#include "StubService.h"

#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// Stripe's API as Tavorn reads it, from a fixture a test loads (or
// tavorn-services from <data>/stripe.json):
//
//   {"key": "rk_test_…",
//    "subscriptions": {"data": [{"items": {"data": [{"quantity": 2,
//        "price": {"unit_amount": 1200, "currency": "eur",
//                  "recurring": {"interval": "year", "interval_count": 1}}}]}}],
//        "has_more": false},
//    "charges": {"data": [{"paid": true, "amount": 5000, "amount_refunded": 0}],
//                "has_more": false},
//    "answers": {"/v1/charges": {"status": 500}}}
//
// GET "/v1/subscriptions" only with status=active, limit=100 and
// expand[]=data.items.data.price, in that order, and "/v1/charges" only
// with limit=100 and a whole created[gte] (else 400); another bearer key
// answers 401, both with Stripe's {"error": {…}} body.
class StripeStub final : public StubService
{
public:
    static inline const QString serviceName = u"stripe"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }

private:
    QJsonObject m_fixture;
};

} // namespace tavorn::servicestubs
