#pragma once

#include "model/BuildBrief.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tavorn {

class AppState;
class ElidedLabel;
class StyledButton;

// The sheet "Construir con Claude Code": what the brief hands over, where
// the work happens, how much of the Claude plan is used; the person picks
// the repository folder and starts. It draws BuildSheetModel.
class BuildSheet final : public QWidget
{
    Q_OBJECT
public:
    BuildSheet(AppState &state, const BuildBrief &brief, QWidget *parent = nullptr);

    // How the folder is chosen: the desktop's folder chooser unless a test
    // says otherwise. Given the folder to start at; nothing cancels.
    using FolderChooser = std::function<std::optional<QString>(const std::optional<QString> &start)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    const std::optional<QString> &folder() const { return m_folder; }
    void chooseFolder();
    // Starts the build with the chosen folder and closes the sheet.
    void build();

private:
    void refresh();
    QWidget *checklistRow(const QString &title, const QString &detail);

    AppState &m_state;
    const BuildBrief m_brief;
    std::optional<QString> m_folder;
    FolderChooser m_chooseFolder;

    QVBoxLayout *m_rows = nullptr;
    ElidedLabel *m_folderText = nullptr;
    StyledButton *m_choose = nullptr;
    ElidedLabel *m_branch = nullptr;
    QWidget *m_planLine = nullptr;
    ElidedLabel *m_plan = nullptr;
    StyledButton *m_build = nullptr;
};

} // namespace tavorn
