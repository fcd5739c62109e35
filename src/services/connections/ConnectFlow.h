#pragma once

#include "services/connections/ConnectFlowChoice.h"
#include "services/connections/ConnectFlowFace.h"
#include "services/connections/ConnectFlowParameters.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tavorn {

class AppState;
class ConnectFlowModel;
class FlowStep;
class StyledButton;
class SymbolView;

// The two-step view with which a service's section links the selected
// product: step 1 connects the account (a pasted token, a one-click sign-in
// or the section's own form), step 2 picks what to link (a list, a typed
// name, a hint); once linked, a green box names the link with "Cambiar" and
// "Desconectar", and a line tells this machine's account. It knows nothing
// of any service: the section gives it parameters, again whenever what they
// read changes. What it shows is its model's face.
class ConnectFlow final : public QWidget
{
    Q_OBJECT
public:
    using Choice = ConnectFlowChoice;
    using Parameters = ConnectFlowParameters;

    explicit ConnectFlow(AppState &state, QWidget *parent = nullptr);

    void setParameters(Parameters parameters);
    ConnectFlowModel &model() const { return *m_model; }

private:
    QWidget *makeConnectedView();
    QWidget *makeAccountStep();
    QWidget *makePickStep();
    void refresh();
    void refreshRows();
    void refreshViews();
    void start(QCoro::Task<void> task);

    AppState &m_state;
    ConnectFlowModel *m_model;
    ConnectFlowFace m_face;

    QWidget *m_connectedView = nullptr;
    QLabel *m_connectedName = nullptr;
    QWidget *m_extraSlot = nullptr;
    QPointer<QWidget> m_extra;
    SymbolView *m_accountSymbol = nullptr;
    QLabel *m_accountLine = nullptr;
    StyledButton *m_accountLineDisconnect = nullptr;
    StyledButton *m_accountLineConnect = nullptr;

    QWidget *m_steps = nullptr;
    FlowStep *m_accountStep = nullptr;
    FlowStep *m_pickStep = nullptr;
    QWidget *m_accountRow = nullptr;
    QLabel *m_account = nullptr;
    QWidget *m_formSlot = nullptr;
    QPointer<QWidget> m_form;
    QWidget *m_tokenEntry = nullptr;
    QWidget *m_oneClickBlock = nullptr;
    StyledButton *m_oneClick = nullptr;
    StyledButton *m_tokenPage = nullptr;
    QLabel *m_tokenHint = nullptr;
    QLineEdit *m_token = nullptr;
    StyledButton *m_saveToken = nullptr;

    QWidget *m_loadingRow = nullptr;
    QScrollArea *m_rowsArea = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    std::optional<QString> m_shownRows;
    QLabel *m_emptyLine = nullptr;
    QWidget *m_hintRow = nullptr;
    QLabel *m_hintText = nullptr;
    StyledButton *m_hintLink = nullptr;
    QWidget *m_manualRow = nullptr;
    QLineEdit *m_manual = nullptr;
    StyledButton *m_saveManual = nullptr;

    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace tavorn
