#pragma once

#include "model/Service.h"

#include <QString>

#include <optional>

class QWidget;

namespace tavorn {

class AppState;
class StyledButton;

namespace TileSettingsButton {

// The first service, in declaration order, whose name is `source`.
std::optional<Service> serviceNamed(const QString &source);

// The "…" button in a tile's corner that opens the service's connection
// sheet; nothing when no service has that name.
StyledButton *make(AppState &state, const QString &source, QWidget *parent);

} // namespace TileSettingsButton

} // namespace tavorn
