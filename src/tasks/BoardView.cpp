#include "tasks/BoardView.h"

#include "app/AppState.h"
#include "tasks/BoardModePicker.h"
#include "tasks/SprintBoard.h"
#include "ui/style/PlaceholderView.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tavorn {

namespace {

class PhasesHeader final : public QWidget
{
public:
    PhasesHeader(AppState &state, QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(46);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(44, 0, 16, 0);
        row->setSpacing(10);
        row->addWidget(new SymbolView(u"rectangle.split.3x1"_s, 12, Theme::textMuted, this));
        row->addWidget(themedLabel(u"Tablero"_s, 13, QFont::DemiBold, Theme::textStrong, this));
        row->addWidget(new BoardModePicker(state, this));
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
    }
};

} // namespace

BoardView::BoardView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"boardView"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == BoardMode::settingKey)
            follow();
    });
    follow();
}

void BoardView::follow()
{
    const BoardMode mode = BoardMode::stored(m_state.defaults());
    if (m_mode == mode)
        return;
    m_mode = mode;
    QWidget *next
        = mode == BoardMode::sprint ? static_cast<QWidget *>(new SprintBoard(m_state, this)) : makePhasesBoard();
    if (m_board) {
        // The picker that switched the mode may still be handling its click.
        m_board->hide();
        m_board->deleteLater();
    }
    m_board = next;
    layout()->addWidget(next);
}

// The board of specs by phase is not built yet: its header already switches
// to the sprint board.
QWidget *BoardView::makePhasesBoard()
{
    auto *board = new QWidget(this);
    board->setObjectName(u"phasesBoard"_s);
    auto *column = new QVBoxLayout(board);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PhasesHeader(m_state, board));
    column->addWidget(new PlaceholderView(u"Fases"_s,
                                          u"Aquí irán las specs del producto por fase, de la investigación al "
                                          "lanzamiento."_s,
                                          false, board),
                      1);
    return board;
}

} // namespace tavorn
