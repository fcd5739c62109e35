#include "services/metrics/MetricsState.h"

#include "app/AppState.h"

namespace tavorn {

MetricsState::MetricsState(AppState &state) : QObject(&state), m_state(state)
{ }

} // namespace tavorn
