#include "services/metrics/MetricsEndpoints.h"

#include "backend/Configuration.h"
#include "backend/TestBuild.h"

namespace tavorn {

namespace {

void takeSetting(const Configuration &configuration, const QString &key, QUrl &into)
{
    if (const std::optional<QUrl> url = configuration.webAddress(key))
        into = *url;
}

QString withoutSlash(const QUrl &url)
{
    return url.toString(QUrl::StripTrailingSlash);
}

} // namespace

bool MetricsEndpoints::isPostHogHost(const QString &host) const
{
    return !host.isEmpty() && (host == withoutSlash(postHogEU) || host == withoutSlash(postHogUS));
}

MetricsEndpoints MetricsEndpoints::configured(const Configuration &configuration, bool testBuild)
{
    MetricsEndpoints endpoints;
    if (!testBuild)
        return endpoints;
    takeSetting(configuration, u"TavornPostHogEUURL"_s, endpoints.postHogEU);
    takeSetting(configuration, u"TavornPostHogUSURL"_s, endpoints.postHogUS);
    takeSetting(configuration, u"TavornStripeAPIURL"_s, endpoints.stripe);
    takeSetting(configuration, u"TavornRevenueCatAPIURL"_s, endpoints.revenueCat);
    takeSetting(configuration, u"TavornPolarAPIURL"_s, endpoints.polar);
    endpoints.allowLoopbackHttp = true;
    return endpoints;
}

MetricsEndpoints MetricsEndpoints::main()
{
    return configured(Configuration::main(), TestBuild::isActive());
}

} // namespace tavorn
