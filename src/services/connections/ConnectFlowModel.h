#pragma once

#include "services/connections/ConnectFlowFace.h"
#include "services/connections/ConnectFlowParameters.h"

#include <QCoroTask>
#include <QObject>

namespace tavorn {

class AppState;

// The connection flow without widgets: the section's parameters, the
// flow's own state and every control's action. The list is loaded when the
// parameters first arrive and again whenever their account changes; each
// load carries a generation number, so the answer of a load for an account
// that was replaced meanwhile is dropped. Actions started from a control run
// to their end when the model has gone (a link made after the sheet closed
// still shows the service's screen); failures become error().
class ConnectFlowModel final : public QObject
{
    Q_OBJECT
public:
    explicit ConnectFlowModel(AppState &state, QObject *parent = nullptr);

    const ConnectFlowParameters &parameters() const { return m_parameters; }
    const ConnectFlowState &flowState() const { return m_flow; }
    ConnectFlowFace face() const { return ConnectFlowFace::of(m_parameters, m_flow); }
    // Which load is current; a load ends only while it is.
    quint64 generation() const { return m_generation; }

    // The section's latest parameters; a new account (set, cleared or
    // replaced), or the first parameters, start a load.
    void setParameters(ConnectFlowParameters parameters);
    void setToken(const QString &token);
    void setManualText(const QString &text);

    // The list again, for the current account. Never throws.
    QCoro::Task<void> reload();
    // "Conectar" of the token entry (and Return in its field): the token as typed.
    QCoro::Task<void> saveToken();
    QCoro::Task<void> signInWithOneClick();
    QCoro::Task<void> pick(int index);
    // "Conectar" of the typed name (and Return in its field).
    QCoro::Task<void> connectManual();
    QCoro::Task<void> disconnectProduct();
    // "Usar otra": forgets the account and empties the list at once.
    void useAnotherAccount();
    // "Desconectar cuenta".
    void disconnectAccount();
    // "Cambiar", and the account line's "Conectar": the steps over the link.
    void change();

Q_SIGNALS:
    void changed();

private:
    // Sets working and clears the error, awaits `action`, and keeps its
    // failure as the error.
    QCoro::Task<bool> run(ConnectFlowParameters::Action action);
    void setFlow(const std::function<void(ConnectFlowState &)> &change);

    AppState &m_state;
    ConnectFlowParameters m_parameters;
    bool m_hasParameters = false;
    ConnectFlowState m_flow;
    quint64 m_generation = 0;
};

} // namespace tavorn
