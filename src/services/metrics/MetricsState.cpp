/*
 * Creates the metrics state as a child of AppState with the main endpoints, and answers advice
 * from the project and settings.
 */
#include "services/metrics/MetricsState.h"

#include "app/AppState.h"
#include "start/ProjectState.h"

namespace tavorn {

MetricsState::MetricsState(AppState &state) : QObject(&state), m_state(state), m_endpoints(MetricsEndpoints::main())
{ }

QList<ServiceAdvice> MetricsState::serviceAdvice(const Product &product) const
{
    return ServiceAdvice::of(product, m_state.project().project(), m_state.defaults());
}

} // namespace tavorn
