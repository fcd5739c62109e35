#include "services/production/ProductionScreenModel.h"

#include "app/AppState.h"
#include "platform/RelativeDate.h"
#include "services/production/ProductionState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<QString> ProductionScreenModel::errorOf(const ProductionSnapshot &snapshot, Service service)
{
    switch (service) {
    case Service::github:
        return snapshot.gitHubError;
    case Service::vercel:
        return snapshot.vercelError;
    case Service::expo:
        return snapshot.expoError;
    case Service::supabase:
        return snapshot.supabaseError;
    case Service::appstore:
        return snapshot.appStoreError;
    case Service::googleplay:
        return snapshot.playError;
    default:
        return std::nullopt;
    }
}

ProductionScreenModel ProductionScreenModel::of(const AppState &state, Service service)
{
    ProductionScreenModel model;
    const std::optional<Product> product = state.selectedProduct();
    if (!product)
        return model;
    model.shown = true;
    model.title = service.name();
    model.loading = state.production().productionLoading();
    std::optional<ProductionSnapshot> snapshot;
    const auto found = state.production().production().constFind(product->id);
    if (found != state.production().production().constEnd())
        snapshot = *found;

    const QDateTime now = state.clock().now();
    const std::optional<QString> target = service.target(*product, state.defaults());
    if (!target)
        model.subtitle = u"Sin conectar"_s;
    else if (!snapshot)
        model.subtitle = *target + u" · leyendo…"_s;
    else
        model.subtitle = *target + u" · actualizado "_s + RelativeDate::format(snapshot->fetchedAt, now);

    model.connected = service.isConnected(*product, state.defaults());
    if (!model.connected)
        return model;
    if (snapshot) {
        if (const std::optional<QString> error = errorOf(*snapshot, service))
            model.error = service.name() + u": "_s + *error;
    }
    model.tiles = ProductionTiles::of(service, snapshot, now);
    model.lower = ProductionSideModel::of(state, service, snapshot);
    return model;
}

} // namespace tavorn
