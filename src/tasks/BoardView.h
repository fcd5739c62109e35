#pragma once

#include "tasks/BoardMode.h"

#include <QWidget>

#include <optional>

namespace tavorn {

class AppState;

// The board screen: the board of specs by phase, or the sprint board,
// as the setting "boardMode" says; a change of the setting switches it at
// once.
class BoardView final : public QWidget
{
    Q_OBJECT
public:
    explicit BoardView(AppState &state, QWidget *parent = nullptr);

    BoardMode mode() const { return m_mode.value_or(BoardMode::phases); }
    QWidget *board() const { return m_board; }

private:
    void follow();
    QWidget *makePhasesBoard();

    AppState &m_state;
    std::optional<BoardMode> m_mode;
    QWidget *m_board = nullptr;
};

} // namespace tavorn
