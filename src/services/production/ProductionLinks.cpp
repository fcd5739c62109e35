/*
 * Builds the web addresses that the production screen opens, from texts and ids that come from
 * services or from the product. Ids placed in a path are checked by `isSegment` before `page`
 * joins them to a fixed site. The functions that return an optional give nothing when the input
 * does not fit, so callers can leave the link out.
 */
#include "services/production/ProductionLinks.h"

#include "services/connections/StoreSections.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// One path segment of an id read from a service or a product's link: no
// separators, so it cannot step out of the page it names.
bool isSegment(const QString &text)
{
    return !text.isEmpty() && text != u"."_s && text != u".."_s && !text.contains(u'/') && !text.contains(u'\\')
        && !text.contains(u'?') && !text.contains(u'#');
}

std::optional<QUrl> page(const QString &site, const QString &path)
{
    QUrl url(site);
    // Decoded mode takes the path as plain text, so a "%" in an id is a literal character and not
    // the start of an escape.
    url.setPath(path, QUrl::DecodedMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> ProductionLinks::web(const QString &text)
{
    // Strict parsing rejects a malformed address where the tolerant mode would try to correct it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> ProductionLinks::host(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(u"https"_s);
    // The name must be a bare host: "example.com/x" is refused, since a slash cannot be part of
    // one.
    url.setHost(name, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> ProductionLinks::gitHubRepo(const QString &repo)
{
    const QStringList parts = repo.split(u'/');
    // Exactly "owner/name": a text with one part or three gives no link.
    if (parts.size() != 2 || !isSegment(parts[0]) || !isSegment(parts[1]))
        return std::nullopt;
    return page(u"https://github.com"_s, u'/' + repo);
}

std::optional<QUrl> ProductionLinks::appStoreConnect(const QString &appID, const QString &section)
{
    if (!isSegment(appID))
        return std::nullopt;
    return page(u"https://appstoreconnect.apple.com"_s, u"/apps/"_s + appID + u'/' + section);
}

QUrl ProductionLinks::playConsole()
{
    return QUrl(u"https://play.google.com/console/developers/app-list"_s);
}

std::optional<QUrl> ProductionLinks::playStore(const QString &package)
{
    if (package.isEmpty())
        return std::nullopt;
    return StoreSections::playStoreURL(package);
}

std::optional<QUrl> ProductionLinks::supabaseDashboard(const QString &ref, const QString &path)
{
    if (!isSegment(ref))
        return std::nullopt;
    // `path` follows the id directly, so it has to be empty or bring its own leading slash.
    return page(u"https://supabase.com"_s, u"/dashboard/project/"_s + ref + path);
}

} // namespace tavorn
