#pragma once

#include "app/Observed.h"
#include "services/metrics/MetricsSnapshot.h"
#include "services/metrics/ServiceAdvice.h"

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

    // The services worth connecting for `product`, read against the
    // selected product's code folder and this machine's metrics links.
    QList<ServiceAdvice> serviceAdvice(const Product &product) const;

Q_SIGNALS:
    void metricsChanged();
    void metricsLoadingChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
