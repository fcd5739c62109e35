#pragma once

#include "model/Service.h"
#include "services/connections/HoverCardButton.h"

namespace tavorn {

class AppState;

// The 200-point square of one service on the connect screen: its icon,
// name and what it shows, and "Conectado" while the selected product is
// linked to it, else "Conectar". A click opens the linked service's screen,
// or the service's connection sheet.
class SquareServiceCard final : public HoverCardButton
{
    Q_OBJECT
public:
    static constexpr int side = 200;

    SquareServiceCard(AppState &state, Service service, QWidget *parent = nullptr);

    Service service() const { return m_service; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);

    // What a click does, read from the selected product at that moment.
    static void open(AppState &state, Service service);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppState &m_state;
    Service m_service;
    bool m_connected = false;
};

} // namespace tavorn
