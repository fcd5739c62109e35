#include "services/clients/ServiceEndpoints.h"

#include "backend/Configuration.h"
#include "backend/TestBuild.h"

namespace tavorn {

namespace {

void takeSetting(const Configuration &configuration, const QString &key, QUrl &into)
{
    if (const std::optional<QUrl> url = configuration.webAddress(key))
        into = *url;
}

} // namespace

ServiceEndpoints ServiceEndpoints::configured(const Configuration &configuration, bool testBuild)
{
    ServiceEndpoints endpoints;
    if (!testBuild)
        return endpoints;
    takeSetting(configuration, u"TavornVercelAPIURL"_s, endpoints.vercel);
    takeSetting(configuration, u"TavornAppStoreAPIURL"_s, endpoints.appStore);
    takeSetting(configuration, u"TavornPlayAPIURL"_s, endpoints.play);
    takeSetting(configuration, u"TavornGoogleTokenURL"_s, endpoints.googleToken);
    takeSetting(configuration, u"TavornExpoAPIURL"_s, endpoints.expo);
    takeSetting(configuration, u"TavornSupabaseManagementURL"_s, endpoints.supabase);
    endpoints.allowLoopbackHttp = true;
    return endpoints;
}

ServiceEndpoints ServiceEndpoints::main()
{
    return configured(Configuration::main(), TestBuild::isActive());
}

} // namespace tavorn
