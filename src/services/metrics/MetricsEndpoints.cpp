/*
 * Decides which addresses the metrics clients talk to: the built-in ones, or in a test build those
 * the configuration gives, each with the built-in one as its fallback.
 */
#include "services/metrics/MetricsEndpoints.h"

#include "backend/Configuration.h"
#include "backend/TestBuild.h"

namespace tavorn {

namespace {

QString withoutSlash(const QUrl &url)
{
    return url.toString(QUrl::StripTrailingSlash);
}

} // namespace

bool MetricsEndpoints::isPostHogHost(const QString &host) const
{
    // An exact comparison of texts, so the host must have been written with StripTrailingSlash, as
    // MetricsSection and MetricsSectionModel do. An empty host never matches.
    return !host.isEmpty() && (host == withoutSlash(postHogEU) || host == withoutSlash(postHogUS));
}

MetricsEndpoints MetricsEndpoints::configured(const Configuration &configuration, bool testBuild)
{
    MetricsEndpoints endpoints;
    // Returns before the configuration is read, so a release build keeps its addresses and plain
    // http stays off.
    if (!testBuild)
        return endpoints;
    endpoints.postHogEU = configuration.webAddressOr(u"TavornPostHogEUURL"_s, endpoints.postHogEU);
    endpoints.postHogUS = configuration.webAddressOr(u"TavornPostHogUSURL"_s, endpoints.postHogUS);
    endpoints.stripe = configuration.webAddressOr(u"TavornStripeAPIURL"_s, endpoints.stripe);
    endpoints.revenueCat = configuration.webAddressOr(u"TavornRevenueCatAPIURL"_s, endpoints.revenueCat);
    endpoints.polar = configuration.webAddressOr(u"TavornPolarAPIURL"_s, endpoints.polar);
    endpoints.allowLoopbackHttp = true;
    return endpoints;
}

MetricsEndpoints MetricsEndpoints::main()
{
    return configured(Configuration::main(), TestBuild::isActive());
}

} // namespace tavorn
