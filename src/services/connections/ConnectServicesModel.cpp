/*
 * Takes a snapshot of the selected product's advice and links that can be compared with an earlier
 * one.
 */
#include "services/connections/ConnectServicesModel.h"

#include "app/AppState.h"
#include "services/connections/ServiceLinks.h"
#include "services/metrics/MetricsState.h"

namespace tavorn {

ConnectServicesModel ConnectServicesModel::of(const AppState &state)
{
    ConnectServicesModel model;
    const std::optional<Product> product = state.selectedProduct();
    // mid() cuts five rows to three and leaves two as they are.
    if (product)
        model.advice = state.metrics().serviceAdvice(*product).mid(0, adviceShown);
    // Without a product the cards are still listed, as not connected: && stops before *product is
    // read.
    for (const Service service : Service::production())
        model.cards.append({service, product && isServiceConnected(service, *product, state.defaults())});
    return model;
}

} // namespace tavorn
