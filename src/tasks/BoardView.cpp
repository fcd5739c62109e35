/*
 * Shows the board that the stored mode asks for and swaps it when the setting changes. Both the
 * constructor and the settings signal go through follow(), which builds the new board before it
 * retires the old one.
 */
#include "tasks/BoardView.h"

#include "app/AppState.h"
#include "platform/UserDefaults.h"
#include "tasks/PhaseBoardView.h"
#include "tasks/SprintBoard.h"
#include "ui/style/BoxLayouts.h"

#include <QVBoxLayout>

namespace tavorn {

BoardView::BoardView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"boardView"_s);
    Box::column(this, 0);
    connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == BoardMode::settingKey)
            follow();
    });
    follow();
}

void BoardView::follow()
{
    const BoardMode mode = BoardMode::stored(m_state.defaults());
    // m_mode is empty at first, so the first call builds a board; later, storing the same mode
    // again keeps the current board and its state.
    if (m_mode == mode)
        return;
    m_mode = mode;
    QWidget *next = mode == BoardMode::sprint ? static_cast<QWidget *>(new SprintBoard(m_state, this))
                                              : static_cast<QWidget *>(new PhaseBoardView(m_state, this));
    if (m_board) {
        // The picker that switched the mode may still be handling its click.
        m_board->hide();
        m_board->deleteLater();
    }
    m_board = next;
    layout()->addWidget(next);
}

} // namespace tavorn
