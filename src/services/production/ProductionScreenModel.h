#pragma once

#include "model/Service.h"
#include "services/production/ProductionSideModel.h"
#include "services/production/ProductionTiles.h"

#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// What the production screen of one service shows for the selected
// product: the header, the title bar's controls, the read error line, the
// tiles and the lower area. Everything comes from the state on each call.
struct ProductionScreenModel
{
    // A product is selected; without one the screen is empty.
    bool shown = false;
    QString title; // the service's name
    // "Sin conectar", "<target> · leyendo…" or "<target> · actualizado <when>".
    QString subtitle;
    // Linked: the buttons, the error line, the tiles and the lower area;
    // otherwise the large service card alone.
    bool connected = false;
    bool loading = false;
    // "<service>: <error>" when the service's read failed, or
    // unreachableText() when it kept an earlier state.
    std::optional<QString> error;
    QList<ServiceTile> tiles;
    ProductionSideModel lower;

    bool operator==(const ProductionScreenModel &) const = default;

    static ProductionScreenModel of(const AppState &state, Service service);
    // "No se ha podido contactar con <service>. Lo que ves es de hace …."
    static QString unreachableText(Service service, const QDateTime &readAt, const QDateTime &now);
};

} // namespace tavorn
