/*
 * Gives connect sections a coroutine that finishes at once and the selected product's id, or
 * nullopt when none is selected.
 */
#include "services/connections/SectionActions.h"

#include "app/AppState.h"

namespace tavorn {

namespace SectionActions {

QCoro::Task<void> nothing()
{
    co_return;
}

std::optional<QUuid> selectedID(const AppState &state)
{
    const std::optional<Product> product = state.selectedProduct();
    return product ? std::optional(product->id) : std::nullopt;
}

} // namespace SectionActions

} // namespace tavorn
