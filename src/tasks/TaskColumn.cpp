/*
 * Turns task models into a column of cards, and turns drops and typed titles into calls on
 * TasksState. Nothing here edits the shown list after such a call: the column changes when
 * setCards() brings new models. Both setCards() and the growth callback end in makeCards(), which
 * matches cards to models by task id so that existing widgets survive.
 */
#include "tasks/TaskColumn.h"

#include "app/AppState.h"
#include "pages/ListText.h"
#include "platform/DetachedTask.h"
#include "tasks/BoardPayload.h"
#include "tasks/ColumnHeader.h"
#include "tasks/TasksState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tavorn {

bool TaskColumn::drop(AppState &state, std::optional<TaskStatus> status, const QStringList &strings)
{
    TasksState &tasks = state.tasks();
    bool handled = false;
    // Each string is tried on its own, so unknown text between two task payloads does not stop the
    // second from moving.
    for (const QString &text : strings) {
        if (const auto taskID = BoardPayload::taskID(text)) {
            if (status)
                tasks.moveTask(*taskID, *status);
            else
                tasks.moveToBacklog(*taskID);
            handled = true;
        } else if (const auto insightID = BoardPayload::insightID(text)) {
            // The status is passed on as it is, empty for the backlog. drop() reports the string
            // as handled without waiting for the task to be created.
            startDetached(&tasks, tasks.taskFromInsight(*insightID, status),
                          logFailure(u"convertir un aviso en tarea"_s));
            handled = true;
        }
    }
    return handled;
}

TaskColumn::TaskColumn(AppState &state, const Spec &spec, QWidget *parent)
    : DropColumn(parent), m_state(state), m_spec(spec)
{
    setObjectName(u"taskColumn-"_s + (spec.status ? spec.status->id() : u"backlog"_s));
    auto *column = Box::column(this, 8, {8, 8, 8, 8});
    column->addWidget(makeTitleRow());
    m_cards.emplace(this, batchSize, [this] { growIfNearEnd(); });
    const bool canAdd = !spec.status || *spec.status == TaskStatus::todo;
    if (canAdd)
        makeAddControl();
    column->addWidget(m_cards->scroll(), 1);
}

QWidget *TaskColumn::makeTitleRow()
{
    const bool done = m_spec.status && *m_spec.status == TaskStatus::done;
    const ColumnHeader header = ColumnHeader::make(
        this, u"columnTitle"_s, new SymbolView(m_spec.icon, 12, done ? Theme::green : Theme::textMuted), m_spec.title);
    header.row->setToolTip(m_spec.hint.value_or(m_spec.title));
    m_count = header.count;
    return header.row;
}

void TaskColumn::makeAddControl()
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
    m_cards->addBelowCards(m_quickAdd);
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
    // The models go in first because makeCards() indexes them by position up to made(). The count
    // shown at the end is that of the whole list, so it can exceed the number of cards made.
    m_models = cards;
    m_cards->setCount(m_models.size());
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
    // Cards are taken out of this copy as they are reused, so what is left has no model any more.
    // With cards A, B, C and models C, A, D, the cards of C and A are kept, D gets a new one and B
    // remains here to be removed.
    QHash<QUuid, TaskCard *> previous = m_byID;
    QHash<QUuid, TaskCard *> byID;
    QList<TaskCard *> ordered;
    ordered.reserve(m_cards->made());
    for (qsizetype i = 0; i < m_cards->made(); ++i) {
        const TaskCard::Model &model = m_models[i];
        TaskCard *card = previous.take(model.task.id);
        if (card)
            card->setModel(model);
        else
            card = new TaskCard(m_state, model, m_cards->content());
        byID.insert(model.task.id, card);
        ordered.append(card);
    }
    // Gone: later, as a drop or a menu of the card may still be running.
    for (TaskCard *gone : std::as_const(previous)) {
        m_cards->remove(gone);
        gone->deleteLater();
    }
    // The cards still in the list, in its order.
    QList<TaskCard *> placed;
    // This needs the old m_order, so that is replaced last. In the example above placed is A, C
    // and ordered is C, A, D.
    for (TaskCard *card : std::as_const(m_order)) {
        if (byID.value(card->taskID()) == card)
            placed.append(card);
    }
    m_byID = byID;
    m_cards->place(placed, ordered);
    m_order = ordered;
}

void TaskColumn::growIfNearEnd()
{
    // Cards already made find their model again by id, so growing only adds the missing ones.
    if (m_cards->grow(m_models.size()))
        makeCards();
}

bool TaskColumn::acceptDrop(const QStringList &strings)
{
    return drop(m_state, m_spec.status, strings);
}

void TaskColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), isTargeted());
}

void TaskColumn::resizeEvent(QResizeEvent *event)
{
    DropColumn::resizeEvent(event);
    // A taller column may need more cards. m_cards is empty until the constructor has made the
    // title row, hence the check.
    if (m_cards)
        m_cards->postGrow();
}

} // namespace tavorn
