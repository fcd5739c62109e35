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
    // The gap between columns, and the extra gap counted for the folded
    // launched column; the folded column's width.
    static constexpr int spacing = 10;
    static constexpr int collapsedWidth = 44;

    explicit BoardView(AppState &state, QWidget *parent = nullptr);

    BoardMode mode() const { return m_mode.value_or(BoardMode::phases); }
    QWidget *board() const { return m_board; }

private:
    void follow();

    AppState &m_state;
    std::optional<BoardMode> m_mode;
    QWidget *m_board = nullptr;
};

} // namespace tavorn
