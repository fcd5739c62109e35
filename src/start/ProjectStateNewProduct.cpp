// Provisional names and slugs of new products, their renaming once their
// name is known, and what each start of the new-product form sets going.
#include "start/ProjectState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/NeedingConnection.h"
#include "app/SheetRequests.h"
#include "model/Slug.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "start/StartDocumenting.h"

#include <algorithm>

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

bool inStore(const LocalStore &store, const QUuid &productID)
{
    const QList<Product> products = store.products();
    return std::any_of(products.cbegin(), products.cend(),
                       [&](const Product &product) { return product.id == productID; });
}

} // namespace

// isProvisionalName() compares names with these two texts exactly, so changing either one makes
// products already saved under the old text count as named.
const QString ProjectState::unnamedIdea = u"Idea sin nombre"_s;
const QString ProjectState::unnamedProduct = u"Producto sin nombre"_s;

// Keeps at most 30 characters of the slug and adds six from a fresh UUID, 37 at most with the
// hyphen. A slug of two characters or fewer is replaced by "producto-". Each call gives a
// different result for the same name.
QString ProjectState::provisionalSlug(const QString &name)
{
    const QString slug = Slug::make(name).left(30);
    const QString tail = Uuid::lower(QUuid::createUuid()).left(6);
    return slug.size() > 2 ? slug + u'-' + tail : u"producto-"_s + tail;
}

bool ProjectState::isProvisionalName(const Product &product)
{
    return product.name == unnamedIdea || product.name == unnamedProduct;
}

QString ProjectState::startedKey(const QUuid &productID)
{
    return u"newProduct.started."_s + Uuid::upper(productID);
}

QString ProjectState::withoutPMKey(const QUuid &productID)
{
    return u"pm.withoutPM."_s + Uuid::upper(productID);
}

// The started flag wins over everything else, so a product begun from an idea stays on the
// new-product path after it gains a repository or launches a spec. Without the flag, a repository,
// a project folder or one launched spec is enough to rule it out.
bool ProjectState::startsAsNewProduct(const Product &product) const
{
    if (m_state.defaults().boolean(startedKey(product.id), false))
        return true;
    if (product.githubRepo || projectFolder())
        return false;
    const QList<PageSummary> all = m_state.pages();
    return std::none_of(all.cbegin(), all.cend(), [](const PageSummary &page) {
        return page.kind == PageKind::spec && page.status == PageStatus::launched;
    });
}

// Sends the new name and slug to the server, then copies them into the local store once that call
// has returned. The parameters are taken by value because the coroutine goes on after its caller's
// arguments may be gone.
QCoro::Task<void> ProjectState::renameProvisional(QUuid productID, QString name)
{
    if (!m_state.client() || !m_state.store() || !inStore(*m_state.store(), productID))
        co_return;
    QPointer<ProjectState> self(this);
    // Once signed out, the store may be the next person's.
    const CancellationToken session = m_state.sessionScope();
    // Made once and used for both the server and the local copy; a second call would give another
    // random tail and the two would differ.
    const QString slug = provisionalSlug(name);
    QJsonObject values{{u"name"_s, name}, {u"slug"_s, slug}};
    co_await needingConnection(u"Cambiar el nombre del producto"_s,
                               m_state.client()->update(u"products"_s, productID, values));
    // `self` is tested first because m_state is a member and can't be read once this object is
    // gone. The store is fetched again, as the one checked before the wait may have been replaced.
    LocalStore *store = self && !session.isCancelled() ? m_state.store() : nullptr;
    if (!store)
        co_return;
    // Read after the wait, so changes made to the list in the meantime are not overwritten with an
    // older copy. If the product has left the list, it is written back as it was.
    QList<Product> products = store->products();
    for (Product &product : products) {
        if (product.id == productID) {
            product.name = name;
            product.slug = slug;
        }
    }
    store->setProducts(products);
}

void ProjectState::begin(ProductStart start, const Product &product)
{
    switch (start) {
    case ProductStart::existing:
        StartDocumenting::fromGitHub(m_state);
        return;
    case ProductStart::idea: {
        m_state.defaults().setValue(startedKey(product.id), true);
        const auto &status = m_state.ai().claudeStatus();
        // No status yet counts as not logged in, and leads to the AI settings instead of the
        // interview. The started flag is already set by then in both cases.
        if (status && status->loggedIn)
            m_state.sheets().setShowingInterview(true);
        else
            m_state.sheets().setShowingAISettings(true);
        return;
    }
    case ProductStart::blank:
        m_state.defaults().setValue(withoutPMKey(product.id), true);
        return;
    }
}

} // namespace tavorn
