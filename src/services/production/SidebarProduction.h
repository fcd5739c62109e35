#pragma once

#include "services/production/ProductionState.h"
#include "services/production/SidebarProductionLines.h"
#include "ui/style/SidebarBlock.h"

#include <QList>

#include <optional>

namespace tavorn {

class AppState;

// The sidebar's "Producción" block for the selected product: one status
// line per linked production or metrics service, each opening the
// service's screen, and a way to connect more. `compact` is its icon-rail
// form: the service icons with a dot of their level. While on screen it
// keeps the sidebar's refresh loop going. Outside text (tags, names,
// failures) is drawn as plain text.
class SidebarProduction final : public SidebarBlock
{
    Q_OBJECT
public:
    // What the block draws; it is rebuilt only when this changes.
    struct Face
    {
        bool hasProduct = false;
        QList<SidebarProductionLine> lines;
        std::optional<Service> selected; // the line whose screen is shown
        bool connectSelected = false;

        bool operator==(const Face &) const = default;
    };

    SidebarProduction(AppState &state, bool compact, QWidget *parent = nullptr);
    ~SidebarProduction() override;

    static Face faceOf(const AppState &state);
    const Face &face() const { return m_face; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool takeFace() override;
    bool hasRows() const override { return m_face.hasProduct; }
    void buildFull(QVBoxLayout *column) override;
    void buildCompact(QVBoxLayout *column) override;

private:
    AppState &m_state;
    Face m_face;
    ProductionState::RefreshTicket m_refreshing;
};

} // namespace tavorn
