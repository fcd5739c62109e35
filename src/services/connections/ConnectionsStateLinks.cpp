/*
 * Links a product to a project or app of an outside service, or unlinks it when given no value.
 * Most setters describe the link as columns, which linkChange turns into values for the backend
 * row and a function that makes the same change to a Product. updateProduct sends the values, then
 * applies the function to the product as the store holds it by then, and reloads production. A
 * Google Play package is first parsed and checked with Google, then takes the same path.
 */
#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "backend/SupabaseClient.h"
#include "platform/Json.h"
#include "services/clients/GooglePlayClient.h"
#include "services/connections/LinkRefusal.h"
#include "services/production/ProductionState.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString productsTable = u"products"_s;

// A column of a product's link to a service, the product's field it
// fills, and the value for both (nothing to unlink).
struct LinkColumn
{
    QString column;
    // A pointer to a member lets one loop fill different fields; it fits only those of type
    // std::optional<QString>.
    std::optional<QString> Product::*field;
    std::optional<QString> value;
};

// A link's values for the backend row and the same change to the product.
struct LinkChange
{
    QJsonObject values;
    std::function<void(Product &)> change;
};

// The setters that call this are plain functions giving updateProduct's
// task: g++ 12 cannot keep a braced list in a coroutine frame.
LinkChange linkChange(std::initializer_list<LinkColumn> columns)
{
    LinkChange link;
    // The column goes in even with no value, because one left out of the update would keep its old
    // link.
    for (const LinkColumn &column : columns)
        link.values.insert(column.column, Json::orNull(column.value));
    // The lambda keeps its own copy of the columns. The array behind an initializer_list dies with
    // the call that made it, while this runs only after the backend has answered.
    link.change = [kept = QList<LinkColumn>(columns)](Product &product) {
        for (const LinkColumn &column : kept)
            product.*column.field = column.value;
    };
    return link;
}

// The field of the item to link, or nothing to unlink.
template <typename Item> std::optional<QString> valueOf(const std::optional<Item> &item, QString Item::*field)
{
    return item ? std::optional((*item).*field) : std::nullopt;
}

std::optional<Product> productIn(const QList<Product> &products, const QUuid &id)
{
    for (const Product &product : products) {
        if (product.id == id)
            return product;
    }
    return std::nullopt;
}

// Keeps the order of the list; if no product has that ID, the list comes back unchanged.
QList<Product> replacing(QList<Product> products, const Product &changed)
{
    for (Product &product : products) {
        if (product.id == changed.id)
            product = changed;
    }
    return products;
}

} // namespace

QCoro::Task<void> ConnectionsState::updateProduct(QUuid productID, QString service, QJsonObject values,
                                                  ProductChange change)
{
    // Comes before everything else, since the client is used below with no test of its own. Inside
    // a coroutine, what this throws reaches whoever awaits the task.
    LinkRefusal::checkWritable(m_state, productID);
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    try {
        co_await m_state.client()->update(productsTable, productID, values);
    } catch (const std::exception &error) {
        LinkRefusal::rethrow(error, service);
    }
    // The row has been written by now; stopping here skips only the local copy and the reload.
    if (!self || session.isCancelled() || !m_state.store())
        co_return;
    // Read again: the list may have changed while the backend answered.
    std::optional<Product> product = productIn(m_state.store()->products(), productID);
    if (!product)
        co_return;
    // Changes just the linked fields of the product read above, so its other fields keep their
    // latest values.
    change(*product);
    m_state.store()->setProducts(replacing(m_state.store()->products(), *product));
    // The selected product's services as they are now, also when the link
    // was made during a load.
    co_await m_state.production().loadProduction(true);
}

QCoro::Task<void> ConnectionsState::setVercelProject(std::optional<VercelProject> project, QUuid productID)
{
    // The three columns change together: going from a team's project to one without a team also
    // clears the old team ID. That ID is already optional, so it does not go through valueOf.
    LinkChange link = linkChange({
        {u"vercel_project_id"_s, &Product::vercelProjectID, valueOf(project, &VercelProject::id)},
        {u"vercel_project_name"_s, &Product::vercelProjectName, valueOf(project, &VercelProject::name)},
        {u"vercel_team_id"_s, &Product::vercelTeamID, project ? project->teamID : std::nullopt},
    });
    return updateProduct(productID, u"Vercel"_s, std::move(link.values), std::move(link.change));
}

// With no app, both columns are sent empty and both fields are cleared, so an ID never stays
// behind without its name.
QCoro::Task<void> ConnectionsState::setExpoApp(std::optional<ExpoApp> app, QUuid productID)
{
    LinkChange link = linkChange({
        {u"expo_app_id"_s, &Product::expoAppID, valueOf(app, &ExpoApp::id)},
        {u"expo_app_name"_s, &Product::expoAppName, valueOf(app, &ExpoApp::fullName)},
    });
    return updateProduct(productID, u"Expo"_s, std::move(link.values), std::move(link.change));
}

// Asks nothing of Supabase and needs no connected account, unlike setPlayPackage, which checks
// with Google before linking.
QCoro::Task<void> ConnectionsState::setSupabaseProject(std::optional<SupabaseProject> project, QUuid productID)
{
    LinkChange link = linkChange({
        {u"supabase_project_ref"_s, &Product::supabaseProjectRef, valueOf(project, &SupabaseProject::ref)},
        {u"supabase_project_name"_s, &Product::supabaseProjectName, valueOf(project, &SupabaseProject::name)},
    });
    return updateProduct(productID, u"Supabase"_s, std::move(link.values), std::move(link.change));
}

QCoro::Task<void> ConnectionsState::setAppStoreApp(std::optional<AppStoreApp> app, QUuid productID)
{
    LinkChange link = linkChange({
        {u"appstore_app_id"_s, &Product::appStoreAppID, valueOf(app, &AppStoreApp::id)},
        {u"appstore_app_name"_s, &Product::appStoreAppName, valueOf(app, &AppStoreApp::name)},
    });
    return updateProduct(productID, u"App Store"_s, std::move(link.values), std::move(link.change));
}

// Accepts a bare package or a store address that carries it as "id". Text ending in
// "?id=com.empresa.app&hl=es" gives "com.empresa.app". A package needs two or more parts, each
// starting with a letter, so "app" and "com.1app" give nothing.
std::optional<QString> ConnectionsState::playPackage(const QString &text)
{
    QString package = text.trimmed();
    const QUrl address(package);
    if (address.isValid() && address.hasQuery()) {
        for (const auto &[name, value] : QUrlQuery(address).queryItems(QUrl::FullyDecoded)) {
            if (name == u"id"_s) {
                // An empty "id" leaves the whole address in place, and the pattern then refuses it
                // for its "?". Only the first "id" counts.
                if (!value.isEmpty())
                    package = value;
                break;
            }
        }
    }
    static const QRegularExpression pattern(u"^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+$"_s);
    if (!pattern.match(package).hasMatch())
        return std::nullopt;
    return package;
}

// With no package, the checks are skipped, so unlinking works without a connected account. With
// one, the format comes first, then the account, then Google, and a failure at any of them leaves
// the row unwritten.
QCoro::Task<void> ConnectionsState::setPlayPackage(std::optional<QString> package, QUuid productID)
{
    std::optional<QString> linked;
    if (package) {
        // What gets stored is the package found in the text, not the text as typed.
        linked = playPackage(*package);
        if (!linked)
            throw GooglePlayError(u"Escribe el paquete de la app, como com.empresa.app."_s);
        if (!m_playAccount)
            throw GooglePlayError(u"Conecta antes la cuenta de servicio."_s);
        const GooglePlayClient client(*m_playAccount,
                                      {m_endpoints.play, m_endpoints.googleToken, m_endpoints.allowLoopbackHttp},
                                      m_playTokens, m_state.clock());
        QPointer self(this);
        const CancellationToken session = m_state.sessionScope();
        // Only a check that the account reads the app.
        co_await client.state(*linked);
        // Covers the wait for Google only; updateProduct takes its own pointer and session for the
        // write.
        if (!self || session.isCancelled())
            co_return;
    }
    QJsonObject values;
    values.insert(u"play_package"_s, Json::orNull(linked));
    // Named first: g++ 12 mishandles a lambda temporary inside a co_await.
    ProductChange change = [linked](Product &product) { product.playPackage = linked; };
    co_await updateProduct(productID, u"Google Play"_s, std::move(values), std::move(change));
}

} // namespace tavorn
