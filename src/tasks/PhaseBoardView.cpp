#include "tasks/PhaseBoardView.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "platform/UserDefaults.h"
#include "pm/PMState.h"
#include "services/production/ProductionState.h"
#include "tasks/BoardView.h"
#include "tasks/InboxColumn.h"
#include "tasks/PhaseBoardHeader.h"
#include "tasks/PhaseColumnStandIn.h"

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
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new PhaseBoardHeader(state, this);
    column->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"phaseBoardRow"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->installEventFilter(this);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(16, 16, 16, 16);
    m_row->setSpacing(10);
    m_row->setAlignment(Qt::AlignLeft);
    m_inbox = new InboxColumn(state, {}, content);
    m_inbox->hide();
    m_row->addWidget(m_inbox);
    m_slots.resize(PhaseBoard::columns().size());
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
    connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == PhaseBoard::doneCollapsedKey)
            m_redraw.post();
    });
    connect(&state, &AppState::selectedProductIDChanged, this, [this] {
        if (isVisible())
            load();
    });
    redrawNow();
}

QWidget *PhaseBoardView::column(PageStatus status) const
{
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
    if (m_drawn && model == m_model)
        return;
    m_model = std::move(model);
    m_drawn = true;
    applyModel();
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
    m_columnWidth
        = int(std::floor(PhaseBoard::columnWidth(m_scroll->width(), m_model.doneCollapsed, !m_model.inbox.isEmpty())));
    m_inbox->setFixedWidth(m_columnWidth);
    const QList<PageStatus> statuses = PhaseBoard::columns();
    for (qsizetype index = 0; index < statuses.size(); ++index)
        placeColumn(index, statuses[index]);
}

void PhaseBoardView::placeColumn(qsizetype index, PageStatus status)
{
    Slot next;
    next.folded = status == PageStatus::launched && m_model.doneCollapsed;
    next.pages = m_model.phases[index];
    if (!next.folded) {
        next.pulls = m_model.pulls;
        next.width = m_columnWidth;
        next.newIdeaArea = PhaseBoard::newIdeaArea(m_header->filter().areaFilter);
    }
    Slot &slot = m_slots[index];
    if (slot.built && slot.folded == next.folded && slot.pages == next.pages && slot.pulls == next.pulls
        && slot.width == next.width && slot.newIdeaArea == next.newIdeaArea)
        return;
    next.built = true;
    next.widget = makeColumn(status, next);
    // The old column may still be handling the drop or click that changed
    // the board.
    delete m_row->replaceWidget(slot.widget, next.widget);
    slot.widget->hide();
    slot.widget->deleteLater();
    slot = std::move(next);
}

QWidget *PhaseBoardView::makeColumn(PageStatus status, const Slot &slot)
{
    QWidget *content = m_scroll->widget();
    const int width = slot.folded ? BoardView::collapsedWidth : slot.width;
    return new PhaseColumnStandIn(status, slot.pages, width, content);
}

bool PhaseBoardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize && m_drawn)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

} // namespace tavorn
