#pragma once

#include "agents/AgentSetupInstructions.h"
#include "backend/AccessToken.h"
#include "ui/style/ScrollingSheet.h"

#include <QCoroTask>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace tavorn {

class AgentAccessModel;
class AgentPicker;
class AppState;
class StyledButton;
class UserDefaults;

// "Conecta Tavorn con tu IA": connects an outside AI tool to the products'
// pages with an access, shows its token once, lists the accesses and
// revokes them.
class AgentAccessSheet final : public ScrollingSheet
{
    Q_OBJECT
public:
    AgentAccessSheet(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QWidget *parent = nullptr);

    AgentAccessModel &model() const { return *m_model; }
    // The list is loaded once the sheet shows; tests await it.
    QCoro::Task<void> load();

    StyledButton *connectButton() const { return m_connect; }
    QCheckBox *writableBox() const { return m_writable; }
    AgentSetupInstructions *instructions() const { return m_instructions; }
    StyledButton *doneButton() const { return m_done; }
    QList<StyledButton *> disconnectButtons() const;
    QList<StyledButton *> questionButtons() const { return m_questions; }

Q_SIGNALS:
    void closeRequested();

private:
    QWidget *makeHeader();
    QWidget *makeConnect();
    QWidget *makeFresh();
    QWidget *makeConnections();
    QWidget *makeExamples();
    QWidget *makeFooter();
    QWidget *makeRow(const AccessToken &token);
    QWidget *makeJobAccess();
    void refresh();
    void refreshConnectOrFresh();
    void refreshList();

    AgentAccessModel *m_model;
    AgentSetupInstructions::LinkOpener m_open;
    QVBoxLayout *m_connectHost = nullptr;
    QWidget *m_connectOrFresh = nullptr;
    bool m_showingFresh = false;
    AgentPicker *m_agents = nullptr;
    QCheckBox *m_writable = nullptr;
    StyledButton *m_connect = nullptr;
    AgentSetupInstructions *m_instructions = nullptr;
    StyledButton *m_done = nullptr;
    QVBoxLayout *m_listHost = nullptr;
    QWidget *m_list = nullptr;
    QList<StyledButton *> m_questions;
    QLabel *m_error = nullptr;
};

} // namespace tavorn
