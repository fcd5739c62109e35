#pragma once

#include "model/Service.h"
#include "services/connections/HoverCardButton.h"

namespace tavorn {

class AppState;

// The card that offers to connect a service not linked yet, shown by the
// production and metrics screens in place of its data: its icon, name and
// what it shows, in the large form also its purpose, and "Conectar". A
// click opens the service's connection sheet. The small form has a dashed
// border.
class ServiceCard final : public HoverCardButton
{
    Q_OBJECT
public:
    ServiceCard(AppState &state, Service service, bool large, QWidget *parent = nullptr);

    Service service() const { return m_service; }
    bool isLarge() const { return m_large; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int contentHeight(int width) const;

    Service m_service;
    bool m_large;
};

} // namespace tavorn
