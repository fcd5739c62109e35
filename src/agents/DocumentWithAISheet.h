#pragma once

#include "model/PageSummary.h"
#include "ui/style/ScrollingSheet.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace tavorn {

class AgentPicker;
class AgentSetupInstructions;
class AppState;
class ArrivedRow;
class DocumentStep;
class DocumentWithAIModel;
class OptionChip;
class PostedCall;
class StyledButton;
class SymbolView;
class UserDefaults;

// "Documenta «…» con IA": connects another AI with an access of its own,
// prepares the request it is given, and shows the pages it writes as they
// arrive. What it shows is its model's; it only draws and forwards.
class DocumentWithAISheet final : public ScrollingSheet
{
    Q_OBJECT
public:
    DocumentWithAISheet(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QWidget *parent = nullptr);
    ~DocumentWithAISheet() override;

    DocumentWithAIModel &model() const { return *m_model; }

    // A page that arrives comes into the list over this time.
    static constexpr int entranceMilliseconds = 250;
    // The footer's counts change over this time.
    static constexpr int footerChangeMilliseconds = 200;

    // Takes the baseline and loads the accesses (tests await it); the watch
    // runs from then on while the sheet lives.
    QCoro::Task<void> start();

    // For tests: the parts a person uses.
    DocumentStep *step(int number) const { return m_steps.value(number - 1); }
    QList<StyledButton *> agentSegments() const;
    StyledButton *createButton() const { return m_create; }
    AgentSetupInstructions *instructions() const { return m_instructions; }
    StyledButton *reconnectButton() const { return m_reconnect; }
    QLabel *connectedLabel() const { return m_connectedTitle; }
    QList<OptionChip *> chips() const { return m_chips; }
    QString requestText() const;
    StyledButton *copyPromptButton() const { return m_copyPrompt; }
    StyledButton *openClaudeButton() const { return m_openClaude; }
    StyledButton *openClaudeCodeButton() const { return m_openClaudeCode; }
    StyledButton *cloneChip() const { return m_clone; }
    QList<ArrivedRow *> arrivedRows() const;
    QString footerText() const;
    StyledButton *documentationButton() const { return m_documentation; }

Q_SIGNALS:
    void closeRequested();

private:
    struct ConnectShape;
    struct ArrivalShape;

    QWidget *makeHeader();
    QWidget *makeDivider();
    QWidget *makeConnectContent();
    QWidget *makeChoice(bool withInstructions);
    QWidget *makeConnected();
    QWidget *makeAsk();
    QWidget *makeArrivals(const QList<PageSummary> &arrived, const QSet<QUuid> &entering);
    QWidget *makeFooter();
    void refresh();
    void refreshConnect();
    void refreshAsk();
    void refreshArrivals(const QList<PageSummary> &arrived);
    void refreshFooter(const QList<PageSummary> &arrived);
    void scrollToArrivals();
    void open(const QUuid &pageID);
    void openDocumentation();

    AppState &m_state;
    DocumentWithAIModel *m_model;
    std::unique_ptr<PostedCall> m_redraw;
    QVariantAnimation *m_scrolling = nullptr;
    QLabel *m_title = nullptr;
    QList<DocumentStep *> m_steps;
    QLabel *m_error = nullptr;

    // Connect step.
    std::unique_ptr<ConnectShape> m_connectShape;
    AgentPicker *m_picker = nullptr;
    StyledButton *m_create = nullptr;
    QLabel *m_explanation = nullptr;
    QPointer<AgentSetupInstructions> m_instructions;
    QLabel *m_waitingForUse = nullptr;
    StyledButton *m_reconnect = nullptr;
    QLabel *m_connectedTitle = nullptr;
    QLabel *m_lastUse = nullptr;

    // Ask step.
    QLabel *m_hint = nullptr;
    QWidget *m_cloneRow = nullptr;
    StyledButton *m_clone = nullptr;
    QList<OptionChip *> m_chips;
    QLabel *m_request = nullptr;
    StyledButton *m_copyPrompt = nullptr;
    StyledButton *m_openClaude = nullptr;
    StyledButton *m_openClaudeCode = nullptr;
    QLabel *m_slashHint = nullptr;

    // Arrival step and footer.
    std::unique_ptr<ArrivalShape> m_arrivalShape;
    QWidget *m_arrivals = nullptr;
    SymbolView *m_footerSymbol = nullptr;
    QLabel *m_footerText = nullptr;
    StyledButton *m_documentation = nullptr;

    // What the last redraw saw, for the scrolls it makes.
    std::optional<QString> m_shownCopied;
    bool m_hadArrivals = false;
};

} // namespace tavorn
