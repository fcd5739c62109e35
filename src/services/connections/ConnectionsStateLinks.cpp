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

// The setters that call this are plain functions giving updateProduct's
// task: g++ 12 cannot keep a braced list in a coroutine frame.
QJsonObject columns(std::initializer_list<std::pair<QString, std::optional<QString>>> values)
{
    QJsonObject object;
    for (const auto &[column, value] : values)
        object.insert(column, Json::orNull(value));
    return object;
}

std::optional<Product> productIn(const QList<Product> &products, const QUuid &id)
{
    for (const Product &product : products) {
        if (product.id == id)
            return product;
    }
    return std::nullopt;
}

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
    LinkRefusal::checkWritable(m_state, productID);
    QPointer self(this);
    try {
        co_await m_state.client()->update(productsTable, productID, values);
    } catch (const std::exception &error) {
        LinkRefusal::rethrow(error, service);
    }
    if (!self || !m_state.store())
        co_return;
    // Read again: the list may have changed while the backend answered.
    std::optional<Product> product = productIn(m_state.store()->products(), productID);
    if (!product)
        co_return;
    change(*product);
    m_state.store()->setProducts(replacing(m_state.store()->products(), *product));
    // The selected product's services as they are now, also when the link
    // was made during a load.
    co_await m_state.production().loadProduction(true);
}

QCoro::Task<void> ConnectionsState::setVercelProject(std::optional<VercelProject> project, QUuid productID)
{
    std::optional<QString> id, name, team;
    if (project) {
        id = project->id;
        name = project->name;
        team = project->teamID;
    }
    return updateProduct(
        productID, u"Vercel"_s,
        columns({{u"vercel_project_id"_s, id}, {u"vercel_project_name"_s, name}, {u"vercel_team_id"_s, team}}),
        [id, name, team](Product &product) {
            product.vercelProjectID = id;
            product.vercelProjectName = name;
            product.vercelTeamID = team;
        });
}

QCoro::Task<void> ConnectionsState::setExpoApp(std::optional<ExpoApp> app, QUuid productID)
{
    std::optional<QString> id, name;
    if (app) {
        id = app->id;
        name = app->fullName;
    }
    return updateProduct(productID, u"Expo"_s, columns({{u"expo_app_id"_s, id}, {u"expo_app_name"_s, name}}),
                         [id, name](Product &product) {
                             product.expoAppID = id;
                             product.expoAppName = name;
                         });
}

QCoro::Task<void> ConnectionsState::setSupabaseProject(std::optional<SupabaseProject> project, QUuid productID)
{
    std::optional<QString> ref, name;
    if (project) {
        ref = project->ref;
        name = project->name;
    }
    return updateProduct(productID, u"Supabase"_s,
                         columns({{u"supabase_project_ref"_s, ref}, {u"supabase_project_name"_s, name}}),
                         [ref, name](Product &product) {
                             product.supabaseProjectRef = ref;
                             product.supabaseProjectName = name;
                         });
}

QCoro::Task<void> ConnectionsState::setAppStoreApp(std::optional<AppStoreApp> app, QUuid productID)
{
    std::optional<QString> id, name;
    if (app) {
        id = app->id;
        name = app->name;
    }
    return updateProduct(productID, u"App Store"_s,
                         columns({{u"appstore_app_id"_s, id}, {u"appstore_app_name"_s, name}}),
                         [id, name](Product &product) {
                             product.appStoreAppID = id;
                             product.appStoreAppName = name;
                         });
}

std::optional<QString> ConnectionsState::playPackage(const QString &text)
{
    QString package = text.trimmed();
    const QUrl address(package);
    if (address.isValid() && address.hasQuery()) {
        for (const auto &[name, value] : QUrlQuery(address).queryItems(QUrl::FullyDecoded)) {
            if (name == u"id"_s) {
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

QCoro::Task<void> ConnectionsState::setPlayPackage(std::optional<QString> package, QUuid productID)
{
    std::optional<QString> linked;
    if (package) {
        linked = playPackage(*package);
        if (!linked)
            throw GooglePlayError(u"Escribe el paquete de la app, como com.empresa.app."_s);
        if (!m_playAccount)
            throw GooglePlayError(u"Conecta antes la cuenta de servicio."_s);
        const GooglePlayClient client(*m_playAccount,
                                      {m_endpoints.play, m_endpoints.googleToken, m_endpoints.allowLoopbackHttp},
                                      m_playTokens, m_state.clock());
        QPointer self(this);
        // Only a check that the account reads the app.
        co_await client.state(*linked);
        if (!self)
            co_return;
    }
    QJsonObject values;
    values.insert(u"play_package"_s, Json::orNull(linked));
    // Named first: g++ 12 mishandles a lambda temporary inside a co_await.
    ProductChange change = [linked](Product &product) { product.playPackage = linked; };
    co_await updateProduct(productID, u"Google Play"_s, std::move(values), std::move(change));
}

} // namespace tavorn
