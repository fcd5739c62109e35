/*
 * Decides which image addresses of a product's pages may be fetched, and records the hosts
 * accepted for that product. mayLoad first tests for the backend's own storage, then looks the
 * host up in the list that allow extends. Both use the same setting key and the same lower-casing,
 * so what one stores the other finds.
 */
#include "editor/PageImageHosts.h"

#include "app/AppState.h"
#include "backend/SupabaseClient.h"
#include "platform/HttpAddress.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn::PageImageHosts {

namespace {

QString settingKey(const QUuid &productID)
{
    return u"images.shown."_s + Uuid::lower(productID);
}

bool isOwnStorage(const AppState &state, const QUrl &url)
{
    const SupabaseClient *client = state.client();
    if (!client || !HttpAddress::isSameOrigin(url, client->baseURL()))
        return false;
    // Trailing slashes go, so a base path of "/" or "/api/" does not yield "//storage" in the
    // prefix below.
    QString base = client->baseURL().path();
    while (base.endsWith(u'/'))
        base.chop(1);
    // Dot segments are resolved before the prefix test; otherwise ".../object/../../x" would match
    // while naming a path outside the storage.
    return url.adjusted(QUrl::NormalizePathSegments).path().startsWith(base + u"/storage/v1/object/"_s);
}

} // namespace

bool mayLoad(const AppState &state, const QUuid &productID, const QUrl &url)
{
    if (isOwnStorage(state, url))
        return true;
    const QString host = url.host().toLower();
    return !host.isEmpty() && state.defaults().stringList(settingKey(productID)).contains(host);
}

void allow(AppState &state, const QUuid &productID, const QString &host)
{
    const QString key = settingKey(productID);
    QStringList hosts = state.defaults().stringList(key);
    if (host.isEmpty() || hosts.contains(host.toLower()))
        return;
    hosts.append(host.toLower());
    state.defaults().setValue(key, hosts);
}

} // namespace tavorn::PageImageHosts
