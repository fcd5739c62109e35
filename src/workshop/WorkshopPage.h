#pragma once

#include "model/PageSummary.h"

#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// The page a workshop belongs to, as the workshop's views look it up.
namespace WorkshopPage {

// The selected product's page with this id.
std::optional<PageSummary> find(const AppState &state, const QUuid &specID);
// The page's local text, empty without a local copy.
QString content(const AppState &state, const QUuid &pageID);

} // namespace WorkshopPage

} // namespace tavorn
