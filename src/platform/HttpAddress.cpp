/*
 * Decides from a URL's text alone whether a request may go there and whether two URLs share an
 * origin.
 */
#include "platform/HttpAddress.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace tavorn::HttpAddress {

namespace {

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // An https URL with no port gives 443 and so matches one that writes :443; other schemes
    // without a port give -1.
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

} // namespace

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    // Text that is not an IP address gives a null one; no name is looked up.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSecure(const QUrl &url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    return scheme == u"http" && allowLoopbackHttp && isLoopbackHost(url.host());
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

} // namespace tavorn::HttpAddress
