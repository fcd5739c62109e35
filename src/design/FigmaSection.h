#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tavorn {

class AppState;
class FigmaSectionModel;
class FlowStep;
class Spinner;
class StyledButton;
class WarningLine;

// The body of the Figma connection sheet: step 1 connects an account with a
// personal access token, step 2 links the selected product's files by their
// links and lists them, each opening its screen or removed by its trash
// button. Failures show under the steps.
class FigmaSection final : public QWidget
{
    Q_OBJECT
public:
    explicit FigmaSection(AppState &state, QWidget *parent = nullptr);

    FigmaSectionModel &model() const { return *m_model; }

private:
    QWidget *account();
    QWidget *files();
    void connectToken();
    void addLink();
    void redraw();
    void rebuildRows();

    AppState &m_state;
    FigmaSectionModel *m_model;
    FlowStep *m_accountStep = nullptr;
    FlowStep *m_filesStep = nullptr;
    QWidget *m_connected = nullptr;
    QLabel *m_handle = nullptr;
    QWidget *m_tokenForm = nullptr;
    QLineEdit *m_token = nullptr;
    StyledButton *m_connect = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<StyledButton *> m_trash;
    QLineEdit *m_link = nullptr;
    StyledButton *m_add = nullptr;
    Spinner *m_spinner = nullptr;
    WarningLine *m_error = nullptr;
    QStringList m_shownKeys;
};

} // namespace tavorn
