// Provisional names and slugs of new products, their renaming once their
// name is known, and what each start of the new-product form sets going.
#include "app/AppState.h"

#include "ai/AIState.h"
#include "app/NeedingConnection.h"
#include "app/SheetRequests.h"
#include "model/Slug.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "start/ProductStart.h"
#include "start/ProjectState.h"
#include "start/StartDocumenting.h"

#include <algorithm>

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

const QString AppState::unnamedIdea = u"Idea sin nombre"_s;
const QString AppState::unnamedProduct = u"Producto sin nombre"_s;

// The random tail keeps two products of the same name apart. The slug part is cut to 30
// characters, so with the dash and six hex digits the result has at most 37. A slug of two
// characters or fewer, as from an empty name, gives way to the fixed prefix.
QString AppState::provisionalSlug(const QString &name)
{
    const QString slug = Slug::make(name).left(30);
    const QString tail = Uuid::lower(QUuid::createUuid()).left(6);
    return slug.size() > 2 ? slug + u'-' + tail : u"producto-"_s + tail;
}

// Compares the exact text, so a product that a person gave one of these two names counts as
// provisional as well.
bool AppState::isProvisionalName(const Product &product)
{
    return product.name == unnamedIdea || product.name == unnamedProduct;
}

QString AppState::startedKey(const QUuid &productID)
{
    return u"newProduct.started."_s + Uuid::upper(productID);
}

QString AppState::withoutPMKey(const QUuid &productID)
{
    return u"pm.withoutPM."_s + Uuid::upper(productID);
}

// The stored mark wins over everything after it: a product begun as an idea stays new even once it
// has a repository. The later tests read the project folder and pages(), which follows the
// selection, so the page test fits `product` only while it is the selected one.
bool AppState::startsAsNewProduct(const Product &product) const
{
    if (m_defaults.boolean(startedKey(product.id), false))
        return true;
    if (product.githubRepo || project().projectFolder())
        return false;
    const QList<PageSummary> all = pages();
    // True for an empty list too: a product without pages counts as new.
    return std::none_of(all.cbegin(), all.cend(), [](const PageSummary &page) {
        return page.kind == PageKind::spec && page.status == PageStatus::launched;
    });
}

// The backend is changed first; an exception from that request leaves before the store is touched,
// so the old name stays in both.
QCoro::Task<void> AppState::renameProvisional(QUuid productID, QString name)
{
    if (!m_client || !m_store || !productInStore(productID))
        co_return;
    QPointer<AppState> self(this);
    // Once signed out, the store may be the next person's.
    const CancellationToken session = m_sessionScope.token();
    const QString slug = provisionalSlug(name);
    QJsonObject values{{u"name"_s, name}, {u"slug"_s, slug}};
    co_await needingConnection(u"Cambiar el nombre del producto"_s, m_client->update(u"products"_s, productID, values));
    // `self` is tested first because the state may have been destroyed during the wait, and the
    // other tests read its members.
    if (!self || session.isCancelled() || !m_store)
        co_return;
    // Copied after the wait, not before, so product changes that arrived meanwhile are not
    // overwritten. If the product has gone by now, no entry matches.
    QList<Product> products = m_store->products();
    for (Product &product : products) {
        if (product.id == productID) {
            product.name = name;
            product.slug = slug;
        }
    }
    m_store->setProducts(products);
}

void AppState::begin(ProductStart start, const Product &product)
{
    switch (start) {
    case ProductStart::existing:
        StartDocumenting::fromGitHub(*this);
        return;
    case ProductStart::idea: {
        // Marked before the login is looked at, so the product counts as started even when the
        // settings open instead of the interview. A status not yet known is treated like a missing
        // login.
        m_defaults.setValue(startedKey(product.id), true);
        const auto &status = ai().claudeStatus();
        if (status && status->loggedIn)
            sheets().setShowingInterview(true);
        else
            sheets().setShowingAISettings(true);
        return;
    }
    case ProductStart::blank:
        m_defaults.setValue(withoutPMKey(product.id), true);
        return;
    }
}

} // namespace tavorn
