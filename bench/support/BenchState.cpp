/*
 * Assembles an application state around a local store holding one selected product.
 */
#include "BenchState.h"

#include "backend/LocalStore.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace tavorn::bench {

Product benchProduct(const QUuid &userID)
{
    Product product;
    product.id = QUuid::createUuid();
    product.workspaceID = userID;
    product.name = u"Producto"_s;
    product.slug = u"producto"_s;
    product.icon = u"🚀"_s;
    return product;
}

// Members are built in declaration order, so the clock, settings and keychain exist before the
// state that receives them.
BenchState::BenchState(const BenchHome &home, const QDateTime &now, const QUuid &userID, const Product &product)
    : clock(now), defaults(home.settingsFile()), state(nullptr, clock, defaults, keychain)
{
    // The store comes first: the product is written through it, then selected.
    state.setStore(std::make_unique<LocalStore>(userID));
    state.store()->setProducts({product});
    state.setSelectedProductID(product.id);
}

} // namespace tavorn::bench
