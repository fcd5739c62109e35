#pragma once

#include "services/connections/ConnectFlowChoice.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// What the connect sections make their flow's actions from.
namespace SectionActions {

// A task that does nothing: the action of a section with nothing to act on.
QCoro::Task<void> nothing();
// The selected product's id, which a section's actions capture.
std::optional<QUuid> selectedID(const AppState &state);

// The flow's list: each item `listing` gives, as the choice `make` makes of it.
template <typename Item, typename Make>
QCoro::Task<QList<ConnectFlowChoice>> choices(QCoro::Task<QList<Item>> listing, Make make)
{
    const QList<Item> items = co_await std::move(listing);
    QList<ConnectFlowChoice> result;
    for (const Item &item : items)
        result.append(make(item));
    co_return result;
}

} // namespace SectionActions

} // namespace tavorn
