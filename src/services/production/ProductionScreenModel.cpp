/*
 * Gathers the whole production screen of one service into a value that can be compared, read
 * afresh from the state on each call. of() works in stages and returns early: nothing without a
 * product, only the header without a connection, and the error line, tiles and lower area after
 * that.
 */
#include "services/production/ProductionScreenModel.h"

#include "app/AppState.h"
#include "platform/RelativeDate.h"
#include "services/connections/ServiceLinks.h"
#include "services/production/ProductionState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

QString ProductionScreenModel::unreachableText(Service service, const QDateTime &readAt, const QDateTime &now)
{
    return u"No se ha podido contactar con "_s + service.name() + u". Lo que ves es de "_s
        + RelativeDate::format(readAt, now) + u"."_s;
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
    // Stays empty until the product has an entry in the production state; the code below takes
    // that as still reading.
    std::optional<ProductionSnapshot> snapshot;
    const auto found = state.production().production().constFind(product->id);
    if (found != state.production().production().constEnd())
        snapshot = *found;

    const QDateTime now = state.clock().now();
    const std::optional<QString> target = serviceTarget(service, *product, state.defaults());
    if (!target)
        model.subtitle = u"Sin conectar"_s;
    else if (!snapshot)
        model.subtitle = *target + u" · leyendo…"_s;
    else
        model.subtitle = *target + u" · actualizado "_s + RelativeDate::format(snapshot->readAt(service), now);

    model.connected = isServiceConnected(service, *product, state.defaults());
    if (!model.connected)
        return model;
    if (snapshot) {
        // The service's own error wins over the unreachable text, so the line never shows both.
        if (const std::optional<QString> error = snapshot->errorOf(service))
            model.error = service.name() + u": "_s + *error;
        else if (snapshot->unreachable.contains(service))
            model.error = unreachableText(service, snapshot->readAt(service), now);
    }
    // The snapshot is passed on even when empty, and the lower area then shows its reading text.
    model.tiles = ProductionTiles::of(service, snapshot, now);
    model.lower = ProductionSideModel::of(state, service, snapshot);
    return model;
}

} // namespace tavorn
