#pragma once

#include "ui/style/ScrollingSheet.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tavorn {

class AppState;
class StatusDot;
class PMJobRow;
class Spinner;
class StyledButton;

// The AI settings: whether Claude Code is ready (connect, sign in or check
// it), the plan's usage, what the AI product manager does by itself, the
// product's code folder, the running job, other AIs, and behind "Avanzado"
// an Anthropic key with its monthly cap. Every action is an AppState one.
class AISettingsSheet final : public ScrollingSheet
{
    Q_OBJECT
public:
    explicit AISettingsSheet(AppState &state, QWidget *parent = nullptr);
    ~AISettingsSheet() override;

    // Asks for a folder from `start`; RepoFolderPanel::choose unless a test
    // puts another in its place.
    using FolderChooser = std::function<std::optional<QString>(const std::optional<QString> &start)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *header();
    QWidget *engineBlock();
    QWidget *switches();
    QWidget *othersRow();
    QWidget *advanced();
    QWidget *footer();
    QCheckBox *toggle(const QString &title, const QString &detail, const QString &name, std::function<void(bool)> save,
                      QVBoxLayout *into);

    void showEngine();
    void showJob();
    void showCodeFolder();
    void showReviewNow();
    void showKey();
    void chooseCodeFolder();
    void loadSwitches();

    AppState &m_state;
    FolderChooser m_chooseFolder;
    bool m_watching = false;
    StatusDot *m_dot = nullptr;
    QLabel *m_engineTitle = nullptr;
    QLabel *m_engineSubtitle = nullptr;
    Spinner *m_engineSpinner = nullptr;
    StyledButton *m_engineButton = nullptr;
    StyledButton *m_check = nullptr;
    QList<QCheckBox *> m_switches;
    StyledButton *m_reviewNow = nullptr;
    StyledButton *m_codeFolder = nullptr;
    PMJobRow *m_jobRow = nullptr;
    QVBoxLayout *m_jobSlot = nullptr;
    QToolButton *m_disclosure = nullptr;
    QWidget *m_keyContent = nullptr;
    QVBoxLayout *m_keySlot = nullptr;
    QWidget *m_keyForm = nullptr;
};

} // namespace tavorn
