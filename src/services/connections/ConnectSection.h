#pragma once

#include "platform/PostedCall.h"
#include "services/connections/ConnectFlowParameters.h"

#include <QWidget>

#include <functional>

namespace tavorn {

class AppState;
class ConnectFlow;

// A service's section of the connection sheet built on the connection
// flow: it gives the flow the parameters its function makes of the state,
// and again (once per turn of the event loop) whenever an account, the
// products or the selection change.
class ConnectSection final : public QWidget
{
    Q_OBJECT
public:
    using Parameters = std::function<ConnectFlowParameters(AppState &)>;

    ConnectSection(AppState &state, Parameters parameters, QWidget *parent = nullptr);

    ConnectFlow &flow() const { return *m_flow; }
    // Gives the flow fresh parameters now.
    void refresh();

private:
    AppState &m_state;
    Parameters m_parameters;
    ConnectFlow *m_flow;
    PostedCall m_refresh;
};

} // namespace tavorn
