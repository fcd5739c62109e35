#pragma once

#include <QWidget>

class QLabel;

namespace tavorn {

class AppState;
class ListText;
class Spinner;
class StyledButton;
class SymbolView;

// The selected product's code folder: which it is, its branch and how it
// stands against GitHub, and the actions to choose, clone, open and sync it.
// It reads the state again when shown and when the selected product changes.
class ProjectFolderCard final : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectFolderCard(AppState &state, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void refresh();

    AppState &m_state;
    Spinner *m_spinner = nullptr;
    ListText *m_working = nullptr;
    QWidget *m_noFolder = nullptr;
    StyledButton *m_clone = nullptr;
    QWidget *m_folderRow = nullptr;
    QLabel *m_path = nullptr;
    QWidget *m_statusRow = nullptr;
    QLabel *m_status = nullptr;
    StyledButton *m_sync = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace tavorn
