/*
 * Feeds a connection flow with parameters built from the app's state. Signals about accounts,
 * products and the selection post a refresh instead of running it inside the signal. Each refresh
 * calls the parameters function again and hands the flow the whole result, so the section keeps no
 * copy that could go stale.
 */
#include "services/connections/ConnectSection.h"

#include "app/AppState.h"
#include "github/GitHubFeature.h"
#include "pm/PMState.h"
#include "services/connections/ConnectFlow.h"
#include "services/connections/ConnectionsState.h"
#include "ui/style/BoxLayouts.h"

#include <QVBoxLayout>

namespace tavorn {

ConnectSection::ConnectSection(AppState &state, Parameters parameters, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_parameters(std::move(parameters)),
      m_flow(new ConnectFlow(state, this)),
      m_refresh(this, [this] { refresh(); })
{
    auto *column = Box::column(this);
    column->addWidget(m_flow);
    const auto later = [this] { m_refresh.post(); };
    ConnectionsState &connections = state.connections();
    // These signals share one signature, so a single list of member pointers can connect them.
    for (const auto changed : {&ConnectionsState::gitHubLoginChanged, &ConnectionsState::vercelLoginChanged,
                               &ConnectionsState::expoLoginChanged, &ConnectionsState::supabaseLoginChanged,
                               &ConnectionsState::appStoreLoginChanged, &ConnectionsState::playLoginChanged})
        connect(&connections, changed, this, later);
    connect(&state, &AppState::storeProductsChanged, this, later);
    connect(&state, &AppState::selectedProductIDChanged, this, later);
    connect(&state.pm(), &PMState::pmDocumentAfterGitHubChanged, this, later);
    // Called directly, so the flow has its first parameters before the constructor returns.
    refresh();
}

void ConnectSection::refresh()
{
    m_refresh.done();
    m_flow->setParameters(m_parameters(m_state));
}

} // namespace tavorn
