#pragma once

#include "platform/PostedCall.h"
#include "tasks/PhaseBoard.h"

#include <QCoroTask>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace tavorn {

class AppState;
class InboxColumn;
class PhaseBoardHeader;

// The board screen in phases mode: the header over a row that scrolls
// sideways, holding the inbox of insights while any wait and one column per
// phase of a spec, the launched one folded while "boardDoneCollapsed" is
// on. Everything is drawn from the state; showing the board, and choosing
// another product while it shows, loads the production snapshot whose open
// pull requests the cards cite.
class PhaseBoardView final : public QWidget
{
    Q_OBJECT
public:
    explicit PhaseBoardView(AppState &state, QWidget *parent = nullptr);

    const PhaseBoard &model() const { return m_model; }
    PhaseBoardHeader *header() const { return m_header; }
    QScrollArea *boardArea() const { return m_scroll; }
    // Shown only while insights wait.
    InboxColumn *inbox() const { return m_inbox; }
    // The column of a phase, open or folded.
    QWidget *column(PageStatus status) const;
    // The width of every open column now.
    int columnWidth() const { return m_columnWidth; }

    // Draws the state as it is now, without waiting for the next turn of the
    // event loop.
    void redrawNow();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A phase's column: open or folded, given its specs when they change.
    struct Slot
    {
        QWidget *widget = nullptr;
        bool built = false;
        bool folded = false;
        QList<PageSummary> pages;
        QHash<QString, int> pulls;
    };

    void applyModel();
    void placeColumn(qsizetype index, PageStatus status);
    QWidget *makeColumn(PageStatus status, bool folded, const QList<PageSummary> &pages);
    void fitColumns();
    void load();
    QCoro::Task<void> loadProduction();

    AppState &m_state;
    PhaseBoard m_model;
    bool m_drawn = false;
    // Comments or design frames changed: every card counts its badges again.
    bool m_cardsStale = false;
    PostedCall m_redraw{this, [this] { redrawNow(); }};
    int m_columnWidth = 0;

    PhaseBoardHeader *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_row = nullptr;
    InboxColumn *m_inbox = nullptr;
    QList<Slot> m_slots;
};

} // namespace tavorn
