// Product actions. Products are not local first: every change is made in the
// backend and copied into the local store only once the backend accepted it.
#include "app/AppState.h"

#include "app/NeedingConnection.h"
#include "model/Workspace.h"
#include "platform/Json.h"
#include "platform/Uuid.h"
#include "services/production/ProductionState.h"
#include "ui/product/ProductLogo.h"

#include <QPointer>

namespace tavorn {

namespace {

const QString productsTable = QStringLiteral("products");
const QString logoBucket = QStringLiteral("page-images");

SupabaseError slugTaken()
{
    return SupabaseError::http(409, QStringLiteral("23505"), QStringLiteral("Esa dirección ya está cogida. Prueba otra."));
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

QCoro::Task<void> AppState::createProduct(QString name, QString slug, QString icon)
{
    if (!m_client || !m_store)
        throw SupabaseError::notConfigured();
    QPointer<AppState> self(this);
    SupabaseClient &client = *m_client;
    std::optional<Product> created;
    try {
        const SupabaseClient::Query query{{QStringLiteral("select"), QStringLiteral("id,name,plan")}};
        const QJsonArray workspaces = co_await client.select(QStringLiteral("workspaces"), query);
        if (!self)
            co_return;
        if (workspaces.isEmpty())
            throw SupabaseError::http(404, std::nullopt, QStringLiteral("No encuentro tu workspace. Vuelve a entrar."));
        const Workspace workspace =
            Workspace::fromJson(Json::decodeValue<QJsonObject>(workspaces.first(), QStringLiteral("workspaces")));
        QJsonObject values{{QStringLiteral("workspace_id"), Uuid::lower(workspace.id)},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("slug"), slug},
                           {QStringLiteral("icon"), icon}};
        const QJsonObject row = co_await client.insert(productsTable, values, Product::columns);
        created = Product::fromJson(row);
    } catch (const SupabaseError &error) {
        if (error.postgresCode() == QStringLiteral("23505"))
            throw slugTaken();
        throw;
    } catch (const std::exception &error) {
        if (isOffline(error))
            throw offlineError(QStringLiteral("Crear un producto"));
        throw;
    }
    if (!self || !m_store)
        co_return;
    m_store->setProducts(m_store->products() + QList<Product>{*created});
    setSelectedProductID(created->id);
    setSelectedPageID(std::nullopt);
    setPhase(Phase::ready);
}

QCoro::Task<void> AppState::updateProduct(QUuid productID, QString name, QString icon)
{
    auto product = productInStore(productID);
    if (!m_client || !product)
        co_return;
    QPointer<AppState> self(this);
    QJsonObject values{{QStringLiteral("name"), name}, {QStringLiteral("icon"), icon}};
    co_await needingConnection(QStringLiteral("Cambiar un producto"), m_client->update(productsTable, productID, values));
    if (!self || !m_store)
        co_return;
    product->name = name;
    product->icon = icon;
    m_store->setProducts(replacing(m_store->products(), *product));
}

QCoro::Task<void> AppState::setProductLogo(QUuid productID, std::optional<QImage> image)
{
    auto product = productInStore(productID);
    if (!m_client || !product)
        co_return;
    QPointer<AppState> self(this);
    SupabaseClient &client = *m_client;
    std::optional<QString> address;
    try {
        if (image) {
            const auto png = ProductLogo::png(*image);
            if (!png)
                throw SupabaseError::http(400, std::nullopt, QStringLiteral("No se pudo leer esa imagen."));
            // A new object for every upload: cached copies of the old logo never go stale.
            const QString path = Uuid::lower(product->workspaceID) + QStringLiteral("/logos/") +
                                 Uuid::lower(product->id) + u'/' + Uuid::lower(QUuid::createUuid()) +
                                 QStringLiteral(".png");
            const QUrl url = co_await client.upload(logoBucket, path, *png, QStringLiteral("image/png"));
            if (!self)
                co_return;
            address = url.toString();
        }
        QJsonObject values{{QStringLiteral("logo_url"), Json::orNull(address)}};
        co_await client.update(productsTable, productID, values);
    } catch (const std::exception &error) {
        if (isOffline(error))
            throw offlineError(QStringLiteral("Cambiar el logo"));
        throw;
    }
    if (!self || !m_store)
        co_return;
    product->logoURL = address;
    m_store->setProducts(replacing(m_store->products(), *product));
}

QCoro::Task<void> AppState::deleteProduct(QUuid productID)
{
    if (!m_client || !m_store)
        co_return;
    QPointer<AppState> self(this);
    const SupabaseClient::Query where{{QStringLiteral("id"), QStringLiteral("eq.") + Uuid::lower(productID)}};
    co_await needingConnection(QStringLiteral("Borrar un producto"), m_client->remove(productsTable, where));
    if (!self || !m_store)
        co_return;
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
    if (m_selectedProductID == productID) {
        setSelectedProductID(std::nullopt);
        setSelectedPageID(std::nullopt);
        setScreen(Screen::home());
    }
    updatePhase();
}

QCoro::Task<void> AppState::selectProduct(QUuid productID)
{
    if (m_selectedProductID == productID)
        co_return;
    QPointer<AppState> self(this);
    co_await flushAll();
    if (!self)
        co_return;
    setSelectedProductID(productID);
    setSelectedPageID(std::nullopt);
    setScreen(Screen::home());
}

} // namespace tavorn
