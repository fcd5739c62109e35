#include "ai/AnthropicAPI.h"

#include "backend/Configuration.h"
#include "backend/TestBuild.h"
#include "platform/HttpAddress.h"

namespace tavorn {

namespace {

// "…/v1" and "…/v1/" both name the version folder the two calls go below.
QUrl asFolder(QUrl url)
{
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    return url;
}

} // namespace

AnthropicAPI AnthropicAPI::configured(const Configuration &configuration, bool testBuild)
{
    AnthropicAPI api;
    if (!testBuild)
        return api;
    const std::optional<QString> text = configuration.string(Configuration::anthropicAPIURLKey);
    if (!text)
        return api;
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    const bool web = url.scheme() == u"https"_s || url.scheme() == u"http"_s;
    if (!url.isValid() || !web || !HttpAddress::isLoopbackHost(url.host()) || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return api;
    return at(url);
}

AnthropicAPI AnthropicAPI::main()
{
    return configured(Configuration::main(), TestBuild::isActive());
}

AnthropicAPI AnthropicAPI::at(const QUrl &base)
{
    return AnthropicAPI{asFolder(base), true};
}

} // namespace tavorn
