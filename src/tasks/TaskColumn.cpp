#include "tasks/TaskColumn.h"

#include "app/AppState.h"
#include "pages/ListText.h"
#include "platform/DetachedTask.h"
#include "tasks/BoardPayload.h"
#include "tasks/TasksState.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tavorn {

bool TaskColumn::drop(AppState &state, std::optional<TaskStatus> status, const QStringList &strings)
{
    TasksState &tasks = state.tasks();
    bool handled = false;
    for (const QString &text : strings) {
        if (const auto taskID = BoardPayload::taskID(text)) {
            if (status)
                tasks.moveTask(*taskID, *status);
            else
                tasks.moveToBacklog(*taskID);
            handled = true;
        } else if (const auto insightID = BoardPayload::insightID(text)) {
            startDetached(&tasks, tasks.taskFromInsight(*insightID, status),
                          logFailure(u"convertir un aviso en tarea"_s));
            handled = true;
        }
    }
    return handled;
}

TaskColumn::TaskColumn(AppState &state, const Spec &spec, QWidget *parent)
    : QWidget(parent), m_state(state), m_spec(spec), m_grow(this, [this] { growIfNearEnd(); })
{
    setObjectName(u"taskColumn-"_s + (spec.status ? spec.status->id() : u"backlog"_s));
    setAcceptDrops(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    column->addWidget(makeTitleRow());

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_cardsLayout = new QVBoxLayout(content);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(8);
    const bool canAdd = !spec.status || *spec.status == TaskStatus::todo;
    if (canAdd)
        makeAddControl(m_cardsLayout);
    m_cardsLayout->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { m_grow.post(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { m_grow.post(); });
}

QWidget *TaskColumn::makeTitleRow()
{
    auto *titleRow = new QWidget(this);
    titleRow->setObjectName(u"columnTitle"_s);
    titleRow->setFixedHeight(26);
    titleRow->setToolTip(m_spec.hint.value_or(m_spec.title));
    auto *row = new QHBoxLayout(titleRow);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(8);
    const bool done = m_spec.status && *m_spec.status == TaskStatus::done;
    row->addWidget(new SymbolView(m_spec.icon, 12, done ? Theme::green : Theme::textMuted, titleRow));
    row->addWidget(new ListText(m_spec.title, {.size = 13, .weight = QFont::DemiBold, .color = Theme::text}, titleRow));
    m_count = new ListText(u"0"_s, {.size = 12, .color = Theme::textFaint}, titleRow);
    m_count->setObjectName(u"columnCount"_s);
    row->addWidget(m_count);
    row->addStretch(1);
    return titleRow;
}

void TaskColumn::makeAddControl(QVBoxLayout *into)
{
    m_quickAdd = new QuickAddField(
        {.noun = u"Task"_s,
         .label = u"Añadir tarea"_s,
         .toolTip = m_spec.status ? u"Apuntar una tarea en este sprint"_s : u"Apuntar una tarea en el backlog"_s,
         .accessibleName = QString(),
         .placeholder = u"¿Qué hay que hacer?"_s,
         .saveToolTip = u"Añadir la tarea (↩)"_s,
         .cancelToolTip = u"No añadir"_s},
        this);
    connect(m_quickAdd, &QuickAddField::submitted, this, [this](const QString &title) {
        startDetached(this,
                      m_state.tasks().createTask(title, std::nullopt, m_spec.status.has_value(), TaskStatus::todo),
                      logFailure(u"crear una tarea"_s));
    });
    into->addWidget(m_quickAdd);
}

void TaskColumn::setAdding(bool adding)
{
    if (m_quickAdd)
        m_quickAdd->setAdding(adding);
}

void TaskColumn::save()
{
    if (m_quickAdd)
        m_quickAdd->save();
}

void TaskColumn::setCards(const QList<TaskCard::Model> &cards)
{
    m_models = cards;
    m_made = std::min(m_models.size(), std::max(m_made, batchSize));
    makeCards();
    m_count->setText(QString::number(cards.size()));
}

bool TaskColumn::holds(const QUuid &taskID) const
{
    return std::any_of(m_models.cbegin(), m_models.cend(),
                       [&taskID](const TaskCard::Model &model) { return model.task.id == taskID; });
}

void TaskColumn::makeCards()
{
    QHash<QUuid, TaskCard *> previous = m_byID;
    QHash<QUuid, TaskCard *> byID;
    QList<TaskCard *> ordered;
    ordered.reserve(m_made);
    for (qsizetype i = 0; i < m_made; ++i) {
        const TaskCard::Model &model = m_models[i];
        TaskCard *card = previous.take(model.task.id);
        if (card)
            card->setModel(model);
        else
            card = new TaskCard(m_state, model, m_cardsLayout->parentWidget());
        byID.insert(model.task.id, card);
        ordered.append(card);
    }
    // Gone: later, as a drop or a menu of the card may still be running.
    for (TaskCard *gone : std::as_const(previous)) {
        m_cardsLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_byID = byID;
    placeCards(ordered);
}

void TaskColumn::growIfNearEnd()
{
    m_grow.done();
    if (m_made >= m_models.size())
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height())
        return;
    m_made = std::min(m_models.size(), m_made + batchSize);
    makeCards();
}

void TaskColumn::placeCards(const QList<TaskCard *> &ordered)
{
    // Most changes keep the order of the cards that stay and add at the end.
    QList<TaskCard *> kept;
    for (TaskCard *card : std::as_const(m_order)) {
        if (m_byID.value(card->taskID()) == card)
            kept.append(card);
    }
    qsizetype first = 0;
    if (kept == ordered.mid(0, kept.size()))
        first = kept.size();
    else {
        for (TaskCard *card : std::as_const(kept))
            m_cardsLayout->removeWidget(card);
    }
    for (qsizetype i = first; i < ordered.size(); ++i) {
        m_cardsLayout->insertWidget(int(i), ordered[i]);
        ordered[i]->show();
    }
    m_order = ordered;
}

void TaskColumn::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    update();
}

void TaskColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = Theme::color(m_targeted ? Theme::primary : Theme::border);
    if (m_targeted)
        outline.setAlphaF(0.6);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Theme::color(m_targeted ? Theme::hover : Theme::window));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void TaskColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_grow.post();
}

void TaskColumn::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return event->ignore();
    event->acceptProposedAction();
    setTargeted(true);
}

void TaskColumn::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TaskColumn::dragLeaveEvent(QDragLeaveEvent *)
{
    setTargeted(false);
}

void TaskColumn::dropEvent(QDropEvent *event)
{
    setTargeted(false);
    if (!event->mimeData()->hasText() || !drop(m_state, m_spec.status, {event->mimeData()->text()}))
        return event->ignore();
    event->acceptProposedAction();
}

} // namespace tavorn
