#pragma once

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <memory>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// An AppState on a manual clock and private settings, with a local store
// for a fresh user holding the given products.
struct StateFixture
{
    QTemporaryDir settingsDir;
    ManualClock clock;
    UserDefaults defaults{settingsDir.path() + u"/settings.json"_s};
    MemoryKeychain keychain;
    AppState state{nullptr, clock, defaults, keychain};
    QUuid userID = QUuid::createUuid();

    static Product makeProduct(const QString &name, const QUuid &workspaceID = QUuid::createUuid())
    {
        Product product;
        product.id = QUuid::createUuid();
        product.workspaceID = workspaceID;
        product.name = name;
        product.slug = name.toLower();
        product.icon = u"📦"_s;
        return product;
    }

    LocalStore &openStore(const QList<Product> &products = {})
    {
        state.setStore(std::make_unique<LocalStore>(userID));
        state.store()->setProducts(products);
        return *state.store();
    }

    // Opens a store with one product and selects it.
    Product openWithProduct(const QString &name = u"Alfa"_s)
    {
        const Product product = makeProduct(name);
        openStore({product});
        state.setSelectedProductID(product.id);
        return product;
    }

    // A clean page, as downloaded from the backend.
    LocalPage addPage(const QUuid &productID, PageKind kind, const QString &title,
                      const std::optional<QUuid> &parentID = std::nullopt, double position = 1)
    {
        LocalPage page = LocalPage::newIn(productID, parentID, kind, position, std::nullopt, QUuid::createUuid(),
                                          clock.now().addSecs(-600));
        page.title = title;
        page.dirty = false;
        page.revision = 0;
        page.serverEditedAt = u"2024-05-01T09:50:00.000000+00:00"_s;
        state.store()->put(page);
        return page;
    }

    LocalPage page(const QUuid &id) const { return state.store()->pages().value(id); }

    ~StateFixture()
    {
        // Queued page writes would recreate the folder's files.
        if (state.store())
            state.store()->finishWrites();
        LocalStore::erase(userID);
    }
};

inline QStringList titles(const QList<PageSummary> &pages)
{
    QStringList result;
    for (const PageSummary &page : pages)
        result.append(page.title);
    return result;
}

} // namespace tavorn::test
