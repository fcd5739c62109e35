#pragma once

#include "PolarStub.h"
#include "PostHogStub.h"
#include "RevenueCatStub.h"
#include "StartedStubs.h"
#include "StripeStub.h"
#include "services/metrics/MetricsEndpoints.h"

#include <QTest>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// The metrics services played by tavorn-services on loopback, each with a
// key of its own: tests load the fixtures they need (see each stub's header)
// and point the clients and the metrics state at endpoints(). The PostHog
// regions are the stand-in's "/eu" and "/us".
struct MetricsServices : StartedStubs
{
    static inline const QString postHogKey = u"phx_stand_in_key"_s;
    static inline const QString stripeKey = u"rk_test_stand_in"_s;
    static inline const QString revenueCatKey = u"sk_stand_in_key"_s;
    static inline const QString polarToken = u"polar_oat_stand_in"_s;

    MetricsEndpoints endpoints() const
    {
        MetricsEndpoints endpoints;
        endpoints.postHogEU = QUrl(base(servicestubs::PostHogStub::serviceName) + u"/eu"_s);
        endpoints.postHogUS = QUrl(base(servicestubs::PostHogStub::serviceName) + u"/us"_s);
        endpoints.stripe = stubs.baseUrl(servicestubs::StripeStub::serviceName);
        endpoints.revenueCat = stubs.baseUrl(servicestubs::RevenueCatStub::serviceName);
        endpoints.polar = stubs.baseUrl(servicestubs::PolarStub::serviceName);
        endpoints.allowLoopbackHttp = true;
        return endpoints;
    }

    QString postHogHost() const { return endpoints().postHogEU.toString(); }

    // Fixtures with the stand-in's key put in.
    void postHog(QJsonObject fixture)
    {
        fixture.insert(u"key"_s, postHogKey);
        stub<servicestubs::PostHogStub>().setFixture(fixture);
    }
    void stripe(QJsonObject fixture)
    {
        fixture.insert(u"key"_s, stripeKey);
        stub<servicestubs::StripeStub>().setFixture(fixture);
    }
    void revenueCat(QJsonObject fixture)
    {
        fixture.insert(u"key"_s, revenueCatKey);
        stub<servicestubs::RevenueCatStub>().setFixture(fixture);
    }
    void polar(QJsonObject fixture)
    {
        fixture.insert(u"token"_s, polarToken);
        stub<servicestubs::PolarStub>().setFixture(fixture);
    }
};

} // namespace tavorn::test
