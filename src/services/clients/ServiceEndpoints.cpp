#include "services/clients/ServiceEndpoints.h"

#include "backend/Configuration.h"
#include "backend/TestBuild.h"

namespace tavorn {

namespace {

void takeSetting(const Configuration &configuration, const QString &key, QUrl &into)
{
    const std::optional<QString> text = configuration.string(key);
    if (!text)
        return;
    const QUrl url(text->trimmed());
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty())
        into = url;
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
