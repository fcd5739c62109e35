#pragma once

#include "model/ColorPair.h"
#include "model/Service.h"
#include "platform/PostedCall.h"
#include "services/production/ProductionAlert.h"
#include "services/production/ProductionScreenModel.h"
#include "services/production/ProductionState.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavorn {

class AppState;
class ElidedLabel;
class StyledButton;
class Spinner;
class TileGrid;

// The production screen of one service for the selected product: what it
// has live there, whether it is healthy, what happened lately and what
// needs attention. It draws ProductionScreenModel::of again whenever the
// snapshots, the loading flag, the products or the pages change (and every
// 30 s, as ages move on), and keeps the screen's refresh loop going while a
// product is selected.
class ProductionView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr ColorPair infoBlue{0x6EA8FE, 0x2F6FD6};
    static constexpr int redrawSeconds = 30;

    ProductionView(AppState &state, Service service, QWidget *parent = nullptr);
    ~ProductionView() override;

    Service service() const { return m_service; }
    const ProductionScreenModel &shown() const { return m_shown; }

    // The colour of an alert level: tiles, alert rows, dots.
    static ColorPair color(ProductionAlert::Level level);

private:
    QWidget *makeBarActions();
    QWidget *makeHeader();
    void refresh();
    void rebuildBody();

    AppState &m_state;
    Service m_service;
    PostedCall m_refresh;
    ProductionScreenModel m_shown;
    bool m_drawn = false;
    ProductionState::RefreshTicket m_refreshing;

    QWidget *m_frame = nullptr;
    Spinner *m_spinner = nullptr;
    StyledButton *m_reload = nullptr;
    StyledButton *m_settings = nullptr;
    ElidedLabel *m_subtitle = nullptr;
    QVBoxLayout *m_page = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace tavorn
