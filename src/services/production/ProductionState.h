#pragma once

#include "app/Observed.h"
#include "services/production/ProductionSnapshot.h"

#include <QHash>
#include <QObject>
#include <QUuid>

namespace tavorn {

class AppState;

// The last production picture of each product, and the one load that may run.
class ProductionState final : public QObject
{
    Q_OBJECT
public:
    using SnapshotByProduct = QHash<QUuid, ProductionSnapshot>;

    explicit ProductionState(AppState &state);

    // Snapshots have no equality: every assignment signals.
    TAVORN_OBSERVED_HANDLE(SnapshotByProduct, production, setProduction);
    TAVORN_OBSERVED(bool, productionLoading, setProductionLoading, false);

Q_SIGNALS:
    void productionChanged();
    void productionLoadingChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
