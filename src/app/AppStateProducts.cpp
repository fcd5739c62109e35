// Product actions. Products are not local first: every change is made in the
// backend and copied into the local store only once the backend accepted it.
#include "app/AppState.h"

#include "app/NeedingConnection.h"
#include "backend/LogoImage.h"
#include "model/Workspace.h"
#include "platform/Json.h"
#include "platform/Uuid.h"
#include "services/production/ProductionState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString productsTable = u"products"_s;
const QString logoBucket = u"page-images"_s;

// 23505 is PostgreSQL's code for a unique violation. This error keeps that code but carries a
// message the user can act on.
SupabaseError slugTaken()
{
    return SupabaseError::http(409, u"23505"_s, u"Esa dirección ya está cogida. Prueba otra."_s);
}

// Works on its own copy of the list and keeps the order. If the product is no longer in the list,
// nothing is added.
QList<Product> replacing(QList<Product> products, const Product &changed)
{
    for (Product &product : products) {
        if (product.id == changed.id)
            product = changed;
    }
    return products;
}

} // namespace

// Looks up the workspace, inserts the row, then stores and selects what the backend returned. The
// arguments are taken by value because the coroutine still uses them after it has been suspended,
// when the caller's strings may be gone.
QCoro::Task<void> AppState::createProduct(QString name, QString slug, QString icon)
{
    if (!m_client || !m_store)
        throw SupabaseError::notConfigured();
    // Becomes null if the AppState is destroyed during a wait, so it is checked after a wait
    // before any member is touched.
    QPointer<AppState> self(this);
    // Product changes belong to the session: an answer that comes once the
    // user pressed "Cerrar sesión" writes nothing into the store.
    const CancellationToken session = m_sessionScope.token();
    SupabaseClient &client = *m_client;
    std::optional<Product> created;
    try {
        const SupabaseClient::Query query{{u"select"_s, u"id,name,plan"_s}};
        const QJsonArray workspaces = co_await client.select(u"workspaces"_s, query);
        if (!self || session.isCancelled())
            co_return;
        // An empty answer is an error here, since the new row needs a workspace id. If several
        // come back, the first is used.
        if (workspaces.isEmpty())
            throw SupabaseError::http(404, std::nullopt, u"No encuentro tu workspace. Vuelve a entrar."_s);
        const Workspace workspace
            = Workspace::fromJson(Json::decodeValue<QJsonObject>(workspaces.first(), u"workspaces"_s));
        QJsonObject values{
            {u"workspace_id"_s, Uuid::lower(workspace.id)}, {u"name"_s, name}, {u"slug"_s, slug}, {u"icon"_s, icon}};
        const QJsonObject row = co_await client.insert(productsTable, values, Product::columns);
        // Built from the returned row rather than from the arguments, so the id and other values
        // set by the backend are included.
        created = Product::fromJson(row);
    } catch (const SupabaseError &error) {
        // This handler must come before the general one, which would otherwise report a taken
        // address with the backend's own message.
        if (error.postgresCode() == u"23505"_s)
            throw slugTaken();
        throw;
    } catch (const std::exception &error) {
        if (isOffline(error))
            throw offlineError(u"Crear un producto"_s);
        throw;
    }
    // Signing out drops the store, so it is checked again although it was there at the start.
    if (!self || session.isCancelled() || !m_store)
        co_return;
    m_store->setProducts(m_store->products() + QList<Product>{*created});
    setSelectedProductID(created->id);
    setSelectedPageID(std::nullopt);
    setPhase(Phase::ready);
}

// An unknown product or a missing client ends the call quietly, whereas createProduct throws
// without a client. A failed request throws before the local copy is touched.
QCoro::Task<void> AppState::updateProduct(QUuid productID, QString name, QString icon)
{
    auto product = productInStore(productID);
    if (!m_client || !product)
        co_return;
    QPointer<AppState> self(this);
    const CancellationToken session = m_sessionScope.token();
    QJsonObject values{{u"name"_s, name}, {u"icon"_s, icon}};
    co_await needingConnection(u"Cambiar un producto"_s, m_client->update(productsTable, productID, values));
    if (!self || session.isCancelled() || !m_store)
        co_return;
    product->name = name;
    product->icon = icon;
    // The list is read after the wait, so products added or removed meanwhile are respected.
    m_store->setProducts(replacing(m_store->products(), *product));
}

// Without an image the address stays empty and the logo is cleared. With one, the upload comes
// first, so the row never names an object that has not been stored yet.
QCoro::Task<void> AppState::setProductLogo(QUuid productID, std::optional<QImage> image)
{
    auto product = productInStore(productID);
    if (!m_client || !product)
        co_return;
    QPointer<AppState> self(this);
    const CancellationToken session = m_sessionScope.token();
    SupabaseClient &client = *m_client;
    std::optional<QString> address;
    try {
        if (image) {
            const auto png = LogoImage::png(*image);
            // Thrown before any request, so an unreadable image leaves the current logo in place.
            if (!png)
                throw SupabaseError::http(400, std::nullopt, u"No se pudo leer esa imagen."_s);
            // A new object for every upload: cached copies of the old logo never go stale.
            const QString path = Uuid::lower(product->workspaceID) + u"/logos/"_s + Uuid::lower(product->id) + u'/'
                + Uuid::lower(QUuid::createUuid()) + u".png"_s;
            const QUrl url = co_await client.upload(logoBucket, path, *png, u"image/png"_s);
            if (!self || session.isCancelled())
                co_return;
            address = url.toString();
        }
        QJsonObject values{{u"logo_url"_s, Json::orNull(address)}};
        co_await client.update(productsTable, productID, values);
    } catch (const std::exception &error) {
        if (isOffline(error))
            throw offlineError(u"Cambiar el logo"_s);
        throw;
    }
    if (!self || session.isCancelled() || !m_store)
        co_return;
    product->logoURL = address;
    m_store->setProducts(replacing(m_store->products(), *product));
}

// The backend deletes first. If that fails, the exception leaves the product, its pages and the
// selection untouched.
QCoro::Task<void> AppState::deleteProduct(QUuid productID)
{
    if (!m_client || !m_store)
        co_return;
    QPointer<AppState> self(this);
    const CancellationToken session = m_sessionScope.token();
    // The eq. prefix is the filter syntax of PostgREST and limits the deletion to this one id.
    const SupabaseClient::Query where{{u"id"_s, u"eq."_s + Uuid::lower(productID)}};
    co_await needingConnection(u"Borrar un producto"_s, m_client->remove(productsTable, where));
    if (!self || session.isCancelled() || !m_store)
        co_return;
    // The ids are collected first because removing pages while looping over the store's own
    // container would invalidate the loop.
    QList<QUuid> pagesOfProduct;
    for (const LocalPage &page : m_store->pages()) {
        if (page.productID == productID)
            pagesOfProduct.append(page.id);
    }
    // Gone from the backend with their product: nothing to queue.
    for (const QUuid &pageID : std::as_const(pagesOfProduct))
        m_store->remove(pageID);
    QList<Product> remaining = m_store->products();
    remaining.removeIf([&productID](const Product &product) { return product.id == productID; });
    m_store->setProducts(remaining);
    auto snapshots = production().production();
    snapshots.remove(productID);
    production().setProduction(snapshots);
    // Deleting another product leaves the user's selection and screen alone.
    if (m_selectedProductID == productID) {
        setSelectedProductID(std::nullopt);
        setSelectedPageID(std::nullopt);
        setScreen(Screen::home());
    }
    updatePhase();
}

// Choosing the current product again returns early and keeps its open page and screen.
QCoro::Task<void> AppState::selectProduct(QUuid productID)
{
    if (m_selectedProductID == productID)
        co_return;
    QPointer<AppState> self(this);
    // A choice made before a sign-out selects nothing for whoever comes next.
    const CancellationToken session = m_sessionScope.token();
    // The flush completes while the old product and page are still selected. Only then does the
    // selection move.
    co_await flushAll();
    if (!self || session.isCancelled())
        co_return;
    // The page selection is cleared as well, since it could name a page of the previous product.
    setSelectedProductID(productID);
    setSelectedPageID(std::nullopt);
    setScreen(Screen::home());
}

} // namespace tavorn
