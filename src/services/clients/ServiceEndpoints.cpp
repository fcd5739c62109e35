/*
 * Chooses the addresses the service clients talk to: the built-in defaults or, in a test build,
 * those the configuration puts in their place.
 */
#include "services/clients/ServiceEndpoints.h"

#include "backend/Configuration.h"
#include "backend/TestBuild.h"

namespace tavorn {

ServiceEndpoints ServiceEndpoints::configured(const Configuration &configuration, bool testBuild)
{
    ServiceEndpoints endpoints;
    // Outside a test build the configuration is not consulted, so no setting can redirect requests
    // that carry credentials.
    if (!testBuild)
        return endpoints;
    // Each default is passed as the fallback, so a test can replace a single service.
    endpoints.vercel = configuration.webAddressOr(u"TavornVercelAPIURL"_s, endpoints.vercel);
    endpoints.appStore = configuration.webAddressOr(u"TavornAppStoreAPIURL"_s, endpoints.appStore);
    endpoints.play = configuration.webAddressOr(u"TavornPlayAPIURL"_s, endpoints.play);
    endpoints.googleToken = configuration.webAddressOr(u"TavornGoogleTokenURL"_s, endpoints.googleToken);
    endpoints.expo = configuration.webAddressOr(u"TavornExpoAPIURL"_s, endpoints.expo);
    endpoints.supabase = configuration.webAddressOr(u"TavornSupabaseManagementURL"_s, endpoints.supabase);
    endpoints.allowLoopbackHttp = true;
    return endpoints;
}

ServiceEndpoints ServiceEndpoints::main()
{
    return configured(Configuration::main(), TestBuild::isActive());
}

} // namespace tavorn
