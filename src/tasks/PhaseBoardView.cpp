/*
 * Keeps the row of phase columns in step with the application state. Changes in the state post a
 * redraw, while a filter change draws at once; both end in redrawNow, which builds a fresh model,
 * compares it with the last one and stops if nothing differs. Otherwise applyModel updates the
 * count and the inbox, and fitColumns passes each slot to placeColumn, which rebuilds, refills or
 * leaves its column. A resize enters at fitColumns and reuses the model already drawn.
 */
#include "tasks/PhaseBoardView.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "platform/DetachedTask.h"
#include "platform/RepeatingRefresh.h"
#include "platform/UserDefaults.h"
#include "pm/PMState.h"
#include "services/production/ProductionState.h"
#include "tasks/BoardCard.h"
#include "tasks/BoardColumn.h"
#include "tasks/BoardRow.h"
#include "tasks/BoardView.h"
#include "tasks/CollapsedColumn.h"
#include "tasks/InboxColumn.h"
#include "tasks/PhaseBoardHeader.h"
#include "ui/style/BoxLayouts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tavorn {

PhaseBoardView::PhaseBoardView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"phasesBoard"_s);
    auto *column = Box::column(this, 0);
    m_header = new PhaseBoardHeader(state, this);
    column->addWidget(m_header);

    const BoardRow board = BoardRow::make(this, u"phaseBoardRow"_s);
    m_scroll = board.scroll;
    m_row = board.columns;
    QWidget *content = board.content;
    m_inbox = new InboxColumn(state, {}, content);
    m_inbox->hide();
    m_row->addWidget(m_inbox);
    m_slots.resize(PhaseBoard::columns().size());
    // Empty widgets hold the places of the columns, in phase order, so that placeColumn has
    // something to replace. Their slots are not marked as built, which forces a real column on the
    // first draw.
    for (Slot &slot : m_slots) {
        slot.widget = new QWidget(content);
        m_row->addWidget(slot.widget);
    }
    m_row->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    connect(m_header, &PhaseBoardHeader::filterChanged, this, &PhaseBoardView::redrawNow);
    for (auto signal : {&AppState::storePagesChanged, &AppState::selectedProductIDChanged})
        connect(&state, signal, this, [this] { m_redraw.post(); });
    for (auto signal : {&PMState::pmInsightsChanged, &PMState::boardInsightIDsChanged})
        connect(&state.pm(), signal, this, [this] { m_redraw.post(); });
    connect(&state.production(), &ProductionState::productionChanged, this, [this] { m_redraw.post(); });
    // Comments and design frames can change while the model still compares equal. The flag carries
    // the redraw past both checks, the one in redrawNow and the one in placeColumn.
    const auto restaleCards = [this] {
        m_cardsStale = true;
        m_redraw.post();
    };
    connect(&state.pm(), &PMState::pmCommentsChanged, this, restaleCards);
    connect(&state.design(), &DesignState::designChanged, this, restaleCards);
    // Folding and unfolding come back this way: the column's callback writes the setting, and the
    // redraw posted here swaps the widget.
    connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == PhaseBoard::doneCollapsedKey)
            m_redraw.post();
    });
    // A hidden board skips the load, as showEvent loads when it next appears.
    connect(&state, &AppState::selectedProductIDChanged, this, [this] {
        if (isVisible())
            load();
    });
    // A board left open moves on from "hace 3 h": one timer for all its cards.
    refreshEvery(this, state.clock(), std::chrono::seconds(30), [this] {
        for (const Slot &slot : std::as_const(m_slots)) {
            // The cast gives null for a folded column, which has no cards to reword.
            if (auto *column = qobject_cast<BoardColumn *>(slot.widget)) {
                for (BoardCard *card : column->cards())
                    card->rewordEdited();
            }
        }
    });
    redrawNow();
}

QWidget *PhaseBoardView::column(PageStatus status) const
{
    // A status without a column gives index -1 and so a null result.
    const qsizetype index = PhaseBoard::columns().indexOf(status);
    return index >= 0 ? m_slots[index].widget : nullptr;
}

void PhaseBoardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void PhaseBoardView::load()
{
    startDetached(this, loadProduction(), logFailure(u"leer la producción"_s));
}

QCoro::Task<void> PhaseBoardView::loadProduction()
{
    // The board may be destroyed while the coroutine is suspended. The guard lives in the
    // coroutine's own frame, so it can be tested after the wait, before any member is touched.
    QPointer self(this);
    co_await m_state.production().loadProduction(false);
    if (!self)
        co_return;
    m_redraw.post();
}

void PhaseBoardView::redrawNow()
{
    m_redraw.done();
    PhaseBoard model = PhaseBoard::of(m_state, m_header->filter());
    if (m_drawn && model == m_model && !m_cardsStale)
        return;
    // The model is stored before applyModel, which reads m_model. The stale flag is cleared after
    // it, since placeColumn still needs the flag to refill the cards.
    m_model = std::move(model);
    m_drawn = true;
    applyModel();
    m_cardsStale = false;
}

void PhaseBoardView::applyModel()
{
    m_header->setCount(m_model.count);
    m_inbox->setVisible(!m_model.inbox.isEmpty());
    if (!m_model.inbox.isEmpty())
        m_inbox->setInsights(m_model.inbox);
    fitColumns();
}

void PhaseBoardView::fitColumns()
{
    // Rounding down keeps the columns within the computed space: three of 243.6 need 730.8, which
    // 243 each (729) fits and 244 each (732) would overrun.
    m_columnWidth
        = int(std::floor(PhaseBoard::columnWidth(m_scroll->width(), m_model.doneCollapsed, !m_model.inbox.isEmpty())));
    m_inbox->setFixedWidth(m_columnWidth);
    // One index serves the phase list, m_slots and m_model.phases, so all three must keep the same
    // order and length.
    const QList<PageStatus> statuses = PhaseBoard::columns();
    for (qsizetype index = 0; index < statuses.size(); ++index)
        placeColumn(index, statuses[index]);
}

// Takes one of three ways: swap the widget when it is missing or its folded state changed, update
// the number on a folded column, or bring an open column up to date.
void PhaseBoardView::placeColumn(qsizetype index, PageStatus status)
{
    const bool folded = status == PageStatus::launched && m_model.doneCollapsed;
    const QList<PageSummary> &pages = m_model.phases[index];
    Slot &slot = m_slots[index];
    if (!slot.built || slot.folded != folded) {
        QWidget *next = makeColumn(status, folded, pages);
        // The old column may still be handling the click that folded it.
        delete m_row->replaceWidget(slot.widget, next);
        // replaceWidget returned the old layout item, which belongs to the caller; deleting it
        // leaves the widget alive. The widget is out of the layout now, so it is hidden at once
        // and freed later by the event loop.
        slot.widget->hide();
        slot.widget->deleteLater();
        slot = {next, true, folded, pages, m_model.pulls};
        return;
    }
    if (folded) {
        // The slot's stored pages are left as they were, because unfolding goes through the
        // rebuild above, which stores new ones.
        static_cast<CollapsedColumn *>(slot.widget)->setCount(int(pages.size()));
        return;
    }
    auto *column = static_cast<BoardColumn *>(slot.widget);
    // Width and area can change while the specs stay the same, on a resize or another area filter,
    // so they are set before the check that may return early.
    column->setColumnWidth(m_columnWidth);
    column->setNewIdeaArea(PhaseBoard::newIdeaArea(m_header->filter().areaFilter));
    // Cards compute their counts from the page's text: a column whose specs
    // and pull requests stay is left alone, unless comments or frames moved.
    if (slot.pages == pages && slot.pulls == m_model.pulls && !m_cardsStale)
        return;
    slot.pages = pages;
    slot.pulls = m_model.pulls;
    column->setPages(pages, m_model.pulls);
}

QWidget *PhaseBoardView::makeColumn(PageStatus status, bool folded, const QList<PageSummary> &pages)
{
    QWidget *content = m_scroll->widget();
    UserDefaults &defaults = m_state.defaults();
    if (folded) {
        // The callback captures the defaults object and not this view, and it only writes the
        // setting, so the column is not replaced in the middle of its own click.
        return new CollapsedColumn(
            m_state, status, int(pages.size()), [&defaults] { PhaseBoard::setDoneCollapsedSetting(defaults, false); },
            content);
    }
    // Stays empty for the other phases, as the launched one alone can fold.
    std::function<void()> collapse;
    if (status == PageStatus::launched)
        collapse = [&defaults] { PhaseBoard::setDoneCollapsedSetting(defaults, true); };
    return new BoardColumn(m_state, status, pages, m_model.pulls, m_columnWidth,
                           PhaseBoard::newIdeaArea(m_header->filter().areaFilter), std::move(collapse), content);
}

bool PhaseBoardView::eventFilter(QObject *watched, QEvent *event)
{
    // Before the first draw m_model holds nothing taken from the state, so there are no columns to
    // fit. The event is passed on and not consumed.
    if (watched == m_scroll && event->type() == QEvent::Resize && m_drawn)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

} // namespace tavorn
