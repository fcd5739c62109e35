#pragma once

#include "services/connections/HoverCardButton.h"
#include "services/production/ProductionTiles.h"

namespace tavorn {

class AppState;
class StyledButton;

// One tile of the production grid, drawn from a ServiceTile: the service's
// icon, the place, the level's dot and the "…" settings button, then the
// value and the detail, each on one line. With data the whole tile is a
// button opening its link (a click without one does nothing); the loading
// form is no button and says "Leyendo…" or "No se ha podido leer".
class ProductionTile final : public HoverCardButton
{
    Q_OBJECT
public:
    static constexpr int minimumHeight = 92;

    ProductionTile(AppState &state, ServiceTile tile, QWidget *parent = nullptr);

    const ServiceTile &tile() const { return m_tile; }
    StyledButton *settingsButton() const { return m_settings; }

    // "Abrir <host>" with a link, nothing without.
    static QString help(const std::optional<QUrl> &link);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    AppState &m_state;
    ServiceTile m_tile;
    std::optional<Service> m_service;
    StyledButton *m_settings = nullptr;
};

} // namespace tavorn
