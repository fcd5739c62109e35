#pragma once

#include "app/Observed.h"
#include "services/metrics/MetricsSnapshot.h"

#include <QHash>
#include <QObject>
#include <QUuid>

namespace tavorn {

class AppState;

// The last metrics picture of each product, and the one load that may run.
class MetricsState final : public QObject
{
    Q_OBJECT
public:
    using SnapshotByProduct = QHash<QUuid, MetricsSnapshot>;

    explicit MetricsState(AppState &state);

    TAVORN_OBSERVED(SnapshotByProduct, metrics, setMetrics);
    TAVORN_OBSERVED(bool, metricsLoading, setMetricsLoading, false);

Q_SIGNALS:
    void metricsChanged();
    void metricsLoadingChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
