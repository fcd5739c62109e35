#pragma once

#include "platform/PostedCall.h"

#include "tasks/SprintBoardModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QMessageBox;
class QScrollArea;
class QHBoxLayout;

namespace tavorn {

class AppState;
class SprintInbox;
class StyledButton;
class TaskColumn;

// The board screen in sprint mode: the running sprint's name, dates,
// progress, days left and close action over a row of columns (the inbox of
// insights while any wait, the backlog, and one column per task status or
// the panel that starts a sprint). Everything is drawn from the state.
class SprintBoard final : public QWidget
{
    Q_OBJECT
public:
    explicit SprintBoard(AppState &state, QWidget *parent = nullptr);
    ~SprintBoard() override;

    const SprintBoardModel &model() const { return m_model; }
    TaskColumn *backlogColumn() const { return m_backlog; }
    TaskColumn *statusColumn(TaskStatus status) const { return m_statuses[size_t(status)]; }
    SprintInbox *inbox() const { return m_inbox; }
    QWidget *noSprintPanel() const { return m_noSprint; }
    // The width every column has now.
    int columnWidth() const { return m_columnWidth; }

    // Asks "¿Cerrar …?" over the window; its action closes the sprint.
    void askToClose();
    QMessageBox *closeConfirmation() const;

    // Draws the state as it is now, without waiting for the next turn of the
    // event loop.
    void redrawNow();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeNoSprintPanel();
    void applyModel();
    // A sprint start or close on its way leaves its buttons disabled.
    void showSprintChanging();
    void fitColumns();
    void load();

    AppState &m_state;
    SprintBoardModel m_model;
    bool m_drawn = false;
    PostedCall m_redraw{this, [this] { redrawNow(); }};
    int m_columnWidth = 0;

    QWidget *m_sprintItems = nullptr;
    QLabel *m_sprintName = nullptr;
    QLabel *m_range = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_daysLeft = nullptr;
    StyledButton *m_close = nullptr;
    QList<StyledButton *> m_starts;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_row = nullptr;
    SprintInbox *m_inbox = nullptr;
    TaskColumn *m_backlog = nullptr;
    std::array<TaskColumn *, 4> m_statuses{};
    QWidget *m_noSprint = nullptr;
    QPointer<QMessageBox> m_confirmClose;
};

} // namespace tavorn
