/*
 * Chooses GitHub's addresses: the built-in defaults, or in a test build those the configuration
 * gives, with plain http to this machine allowed as well.
 */
#include "github/GitHubEndpoints.h"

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

GitHubEndpoints GitHubEndpoints::configured(const Configuration &configuration, bool testBuild)
{
    GitHubEndpoints endpoints;
    if (!testBuild)
        return endpoints;
    // The settings are independent: one that gives no address leaves its default standing.
    takeSetting(configuration, Configuration::gitHubAPIURLKey, endpoints.api);
    takeSetting(configuration, Configuration::gitHubWebURLKey, endpoints.web);
    endpoints.allowLoopbackHttp = true;
    return endpoints;
}

GitHubEndpoints GitHubEndpoints::main()
{
    return configured(Configuration::main(), TestBuild::isActive());
}

} // namespace tavorn
