/*
 * Chooses the addresses at which this process reaches Figma, and derives from the web address the
 * domain that pasted links are matched against.
 */
#include "design/FigmaEndpoints.h"

#include "backend/Configuration.h"
#include "backend/TestBuild.h"

namespace tavorn {

FigmaEndpoints FigmaEndpoints::configured(const Configuration &configuration, bool testBuild)
{
    FigmaEndpoints endpoints;
    if (!testBuild)
        return endpoints;
    endpoints.api = configuration.webAddressOr(u"TavornFigmaAPIURL"_s, endpoints.api);
    endpoints.web = configuration.webAddressOr(u"TavornFigmaWebURL"_s, endpoints.web);
    endpoints.allowLoopbackHttp = true;
    return endpoints;
}

FigmaEndpoints FigmaEndpoints::main()
{
    return configured(Configuration::main(), TestBuild::isActive());
}

QString FigmaEndpoints::webDomain() const
{
    const QString host = web.host().toLower();
    return host.startsWith(u"www."_s) ? host.mid(4) : host;
}

} // namespace tavorn
