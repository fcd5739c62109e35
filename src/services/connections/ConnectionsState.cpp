/*
 * Creates the connections as a QObject child of the app state, with the main endpoints and their
 * own Google Play token cache.
 */
#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"
#include "services/clients/GooglePlayToken.h"

namespace tavorn {

ConnectionsState::ConnectionsState(AppState &state)
    : QObject(&state),
      m_state(state),
      m_endpoints(ServiceEndpoints::main()),
      m_playTokens(std::make_shared<GooglePlayTokenCache>())
{ }

ConnectionsState::~ConnectionsState() = default;

} // namespace tavorn
