/*
 * Holds the selected product's tasks and sprints and computes the board's lists from them. Edits
 * to existing rows change the local list first and are then sent to the backend; creations are
 * inserted there first and join the list as the returned row. A load can overlap edits, so edits
 * note their row's id while one runs, and the load lays those rows over what it read. After a
 * co_await this object may be gone or another product selected, so coroutines that go on to touch
 * members first check a QPointer and a cancellation token or the selection.
 */
#include "tasks/TasksState.h"

#include "app/AppState.h"
#include "backend/SupabaseClient.h"
#include "platform/Dates.h"
#include "platform/DetachedTask.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"

#include <QPointer>

#include <algorithm>

namespace tavorn {

namespace {

// An exception from any row leaves without a partial list, so loadTasks() treats the whole table
// as unread.
template <typename Record> QList<Record> decodeRows(const QJsonArray &rows)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const QJsonValue &row : rows)
        records.append(Record::fromJson(Json::decodeValue<QJsonObject>(row, u"fila"_s)));
    return records;
}

// Builds the filter for one product's rows, with the id in lower case after "eq.", and the column
// to sort by.
SupabaseClient::Query productRows(const QUuid &productID, const QString &order)
{
    return {{u"select"_s, u"*"_s}, {u"product_id"_s, u"eq."_s + Uuid::lower(productID)}, {u"order"_s, order}};
}

// By position; equal positions keep their order in the list.
QList<PMTask> sortedByPosition(QList<PMTask> tasks)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const PMTask &a, const PMTask &b) { return a.position < b.position; });
    return tasks;
}

// Filters and sorts a copy, so the order of the stored list does not change.
template <typename Keep> QList<PMTask> tasksWhere(const QList<PMTask> &all, Keep keep)
{
    QList<PMTask> kept;
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(kept), keep);
    return sortedByPosition(std::move(kept));
}

// The rows a load read, with those edited here since edit `since` as they
// are here: changed, added, or gone when they are no longer here.
template <typename Row>
QList<Row> withEditsSince(QList<Row> loaded, const QList<Row> &here, const QList<QUuid> &edits, qsizetype since)
{
    // The current local state of the row counts, not the kind of edit, so an id noted twice gives
    // the same result. If the load read A and B while B was deleted and C created here, B is
    // erased and C appended: A, C.
    for (qsizetype i = since; i < edits.size(); ++i) {
        const auto hasID = [&id = edits[i]](const Row &row) { return row.id == id; };
        const auto mine = std::find_if(here.cbegin(), here.cend(), hasID);
        const auto read = std::find_if(loaded.begin(), loaded.end(), hasID);
        if (mine == here.cend()) {
            if (read != loaded.end())
                loaded.erase(read);
        } else if (read != loaded.end()) {
            *read = *mine;
        } else {
            loaded.append(*mine);
        }
    }
    return loaded;
}

// An explicit null clears the column in an update; a key left out would keep the old value there.
QJsonValue idOrNull(const std::optional<QUuid> &id)
{
    return id ? QJsonValue(Uuid::lower(*id)) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Counts a background write while it runs; the last one to end says so.
class TasksState::WriteScope
{
public:
    explicit WriteScope(TasksState *owner) : m_owner(owner) { ++owner->m_runningWrites; }
    ~WriteScope()
    {
        // The scope lives in a coroutine that can outlast the owner, which is why the owner is a
        // QPointer. Overlapping writes give one signal, when the count returns to 0.
        if (m_owner && --m_owner->m_runningWrites == 0)
            Q_EMIT m_owner->writesFinished();
    }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

private:
    QPointer<TasksState> m_owner;
};

// Counts a load while it runs; the edits noted for the loads are let go
// with the last one.
class TasksState::LoadScope
{
public:
    explicit LoadScope(TasksState *owner) : m_owner(owner) { ++owner->m_runningLoads; }
    ~LoadScope()
    {
        // Running loads remember an index into these lists, so they may be emptied only when no
        // load is left to use one.
        if (m_owner && --m_owner->m_runningLoads == 0) {
            m_owner->m_editedDuringLoads.clear();
            m_owner->m_sprintsEditedDuringLoads.clear();
        }
    }
    LoadScope(const LoadScope &) = delete;
    LoadScope &operator=(const LoadScope &) = delete;

private:
    QPointer<TasksState> m_owner;
};

TasksState::TasksState(AppState &state) : QObject(&state), m_state(state)
{
    connect(&state, &AppState::selectedProductIDChanged, this, &TasksState::forget);
}

bool TasksState::isSelected(const QUuid &productID) const
{
    // With no product selected the optional is empty and equals no id, so this is false.
    return m_state.selectedProductID() == productID;
}

void TasksState::forget()
{
    // A cancelled token stays cancelled. The running loads keep the old one and stop, and the next
    // load needs a fresh one or it would end without storing anything.
    m_loads.cancel();
    m_loads = CancellationToken();
    setTasks({});
    setSprints({});
    setTasksError(std::nullopt);
}

QDate TasksState::today() const
{
    // The local date can differ from the UTC one: 23:30 UTC is already the next day at UTC+2.
    return m_state.clock().now().toLocalTime().date();
}

std::optional<Sprint> TasksState::currentSprint() const
{
    // The last day of a sprint plays no part: it stays current until it has a closedAt, even past
    // its end. The strict comparison keeps the earlier of two with the same first day.
    const Sprint *current = nullptr;
    for (const Sprint &sprint : m_sprints) {
        if (!sprint.closedAt && (!current || sprint.startsOn > current->startsOn))
            current = &sprint;
    }
    if (!current)
        return std::nullopt;
    return *current;
}

QList<PMTask> TasksState::backlogTasks() const
{
    // A done task without a sprint is in neither the backlog nor a sprint column; tasks(pageID)
    // still returns it.
    return tasksWhere(m_tasks, [](const PMTask &task) { return !task.sprintID && task.status != TaskStatus::done; });
}

QList<PMTask> TasksState::sprintTasks(TaskStatus status) const
{
    const auto sprint = currentSprint();
    if (!sprint)
        return {};
    return tasksWhere(m_tasks,
                      [&](const PMTask &task) { return task.sprintID == sprint->id && task.status == status; });
}

QList<PMTask> TasksState::tasks(const QUuid &pageID) const
{
    return tasksWhere(m_tasks, [&](const PMTask &task) { return task.pageID == pageID; });
}

double TasksState::nextPosition() const
{
    // Counts all tasks of the product, not one column: positions 1, 4 and 2.5 give 5, and an empty
    // list starts at 1.
    if (m_tasks.isEmpty())
        return 1;
    const auto highest = std::max_element(m_tasks.cbegin(), m_tasks.cend(),
                                          [](const PMTask &a, const PMTask &b) { return a.position < b.position; });
    return highest->position + 1;
}

double TasksState::reservePosition()
{
    // Rows still being created are not in m_tasks, so nextPosition() alone would repeat itself.
    // With 7 as the highest position, a first creation gets 8 and a second one started before the
    // answer gets max(8, 9) = 9.
    const double next = std::max(nextPosition(), m_reservedPosition.value_or(0) + 1);
    m_reservedPosition = next;
    return next;
}

QCoro::Task<void> TasksState::loadTasks()
{
    SupabaseClient *client = m_state.client();
    const auto selected = m_state.selectedProductID();
    if (!client || !selected)
        co_return;
    QPointer<TasksState> self(this);
    const QUuid productID = *selected;
    // The lists are the selected product's: a switch or the sign-out ends the
    // load and aborts its requests.
    const CancellationToken cancel = CancellationToken::either(m_loads, m_state.productScope());
    // Counted before the sizes are taken: from here on noteEdit() records ids, and the lists
    // cannot be emptied under the two indexes below. Edits before those indexes were made before
    // this load began and do not override its rows.
    LoadScope scope(this);
    const qsizetype editsBefore = m_editedDuringLoads.size();
    const qsizetype sprintEditsBefore = m_sprintsEditedDuringLoads.size();
    // Both reads run at once; the lists change only when both are read.
    QCoro::Task<QJsonArray> taskRows = client->select(u"tasks"_s, productRows(productID, u"position"_s), cancel);
    QCoro::Task<QJsonArray> sprintRows = client->select(u"sprints"_s, productRows(productID, u"starts_on"_s), cancel);
    std::optional<QList<PMTask>> tasks;
    std::optional<QList<Sprint>> sprints;
    // Each read has its own try, so a failure of the first still leaves the second awaited.
    try {
        tasks = decodeRows<PMTask>(co_await std::move(taskRows));
    } catch (const std::exception &) { }
    try {
        sprints = decodeRows<Sprint>(co_await std::move(sprintRows));
    } catch (const std::exception &) { }
    // An answer for a product no longer selected belongs to nobody.
    if (!self || cancel.isCancelled())
        co_return;
    // One table alone is not used, as tasks refer to sprints by id and the two lists could then
    // disagree.
    if (!tasks || !sprints) {
        setTasksError(readFailure);
        co_return;
    }
    // The merge uses the lists as they are now, after the awaits, so changes made during the load
    // are kept.
    setTasks(withEditsSince(*tasks, m_tasks, m_editedDuringLoads, editsBefore));
    setSprints(withEditsSince(*sprints, m_sprints, m_sprintsEditedDuringLoads, sprintEditsBefore));
    setTasksError(std::nullopt);
}

void TasksState::noteEdit(QList<QUuid> &edits, const QUuid &id)
{
    // Without a running load there is nothing to protect, and no LoadScope would empty the list
    // later.
    if (m_runningLoads > 0)
        edits.append(id);
}

QCoro::Task<std::optional<PMTask>> TasksState::createTask(QString title, std::optional<QUuid> pageID, bool inSprint,
                                                          TaskStatus status)
{
    SupabaseClient *client = m_state.client();
    const auto productID = m_state.selectedProductID();
    if (!client || !productID)
        co_return std::nullopt;
    const QString trimmed = Text::trimWhitespace(title);
    if (trimmed.isEmpty())
        co_return std::nullopt;
    // The title is trimmed before it is cut, so leading spaces do not use up its 300 characters.
    // The position is reserved here, before the first suspension, so that creations started
    // together are ordered by their start.
    QJsonObject values{
        {u"product_id"_s, Uuid::lower(*productID)},
        {u"title"_s, Text::leftGraphemes(trimmed, maxTitleLength)},
        {u"status"_s, status.rawValue()},
        {u"position"_s, reservePosition()},
    };
    if (pageID)
        values.insert(u"page_id"_s, Uuid::lower(*pageID));
    if (const auto sprint = currentSprint(); inSprint && sprint)
        values.insert(u"sprint_id"_s, Uuid::lower(sprint->id));

    QPointer<TasksState> self(this);
    // The answer is keyed by its product: it joins the list while that
    // product is the one shown (again), never after the sign-out.
    const CancellationToken session = m_state.sessionScope();
    std::optional<PMTask> created;
    // The reservation lasts until no creation is running. It is dropped whether the insert worked
    // or not, and before the early returns below, so a product switch cannot leave the count
    // raised.
    ++m_runningCreations;
    try {
        const QJsonObject row = co_await client->insert(u"tasks"_s, values);
        created = PMTask::fromJson(row);
    } catch (const std::exception &) { }
    if (self && --m_runningCreations == 0)
        m_reservedPosition.reset();
    // The row exists in the backend even if its product is no longer shown, so the caller still
    // gets it; only the list and the error are left alone.
    if (!self || session.isCancelled() || !isSelected(*productID))
        co_return created;
    if (!created) {
        setTasksError(createFailure);
        co_return std::nullopt;
    }
    // Starts from the list as it is after the await, since other edits may have changed it
    // meanwhile.
    QList<PMTask> tasks = m_tasks;
    tasks.append(*created);
    setTasks(tasks);
    noteEdit(m_editedDuringLoads, created->id);
    co_return created;
}

// The columns an update sends. All five go each time, whichever the change touched; id and
// product_id are left out because they never change here.
QJsonObject TasksState::changedColumns(const PMTask &task)
{
    return {
        {u"title"_s, task.title},
        {u"status"_s, task.status.rawValue()},
        {u"position"_s, task.position},
        {u"sprint_id"_s, idOrNull(task.sprintID)},
        {u"page_id"_s, idOrNull(task.pageID)},
    };
}

// Applies a change to the local row at once and sends the result in the background. An unknown id
// does nothing. The change runs before this returns, so callers may capture locals by reference.
void TasksState::updateTask(const QUuid &id, const Change &change)
{
    const auto found
        = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const PMTask &task) { return task.id == id; });
    if (found == m_tasks.cend())
        return;
    QList<PMTask> tasks = m_tasks;
    PMTask &task = tasks[found - m_tasks.cbegin()];
    const PMTask before = task;
    change(task);
    // The row's identity is the backend's.
    task.id = before.id;
    task.productID = before.productID;
    const PMTask changed = task;
    setTasks(tasks);
    noteEdit(m_editedDuringLoads, id);
    if (m_state.client())
        startDetached(this, writeTask(id, changedColumns(changed)), logFailure(u"guardar una tarea"_s));
}

QCoro::Task<void> TasksState::writeTask(QUuid id, QJsonObject values)
{
    QPointer<TasksState> self(this);
    // Lives until the coroutine ends, so after a failed write writesFinished() waits for the
    // reload too.
    WriteScope scope(this);
    SupabaseClient *client = m_state.client();
    if (!client)
        co_return;
    const CancellationToken productScope = m_state.productScope();
    // A co_await is not allowed inside a catch block, so the failure is only noted there and the
    // reload comes after it.
    bool failed = false;
    try {
        co_await client->update(u"tasks"_s, id, values);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self || !failed || productScope.isCancelled())
        co_return;
    // The reload decides what stays: the backend's rows, or the local change
    // and the read failure when the backend cannot be read either.
    setTasksError(changeFailure);
    // The failed edit was noted, if at all, before this load starts, so the row read replaces it
    // unless the task is edited again meanwhile.
    co_await loadTasks();
}

void TasksState::moveTask(const QUuid &id, TaskStatus status)
{
    const auto sprint = currentSprint();
    if (!sprint)
        return;
    // The moved task is counted too, so even the last one gets a higher position: from 5 to 6.
    const double position = nextPosition();
    updateTask(id, [&](PMTask &task) {
        task.status = status;
        task.sprintID = sprint->id;
        task.position = position;
    });
}

void TasksState::moveToBacklog(const QUuid &id)
{
    updateTask(id, [](PMTask &task) {
        task.sprintID.reset();
        if (task.status == TaskStatus::done)
            task.status = TaskStatus::todo;
    });
}

void TasksState::deleteTask(const QUuid &id)
{
    QList<PMTask> tasks = m_tasks;
    tasks.removeIf([&](const PMTask &task) { return task.id == id; });
    setTasks(tasks);
    // A load that read the row before the deletion finds this id, sees no local row and drops its
    // own.
    noteEdit(m_editedDuringLoads, id);
    if (m_state.client())
        startDetached(this, removeTask(id), logFailure(u"borrar una tarea"_s));
}

QCoro::Task<void> TasksState::removeTask(QUuid id)
{
    QPointer<TasksState> self(this);
    WriteScope scope(this);
    SupabaseClient *client = m_state.client();
    if (!client)
        co_return;
    try {
        const SupabaseClient::Query where{{u"id"_s, u"eq."_s + Uuid::lower(id)}};
        co_await client->remove(u"tasks"_s, where);
    } catch (const std::exception &) {
        // It comes back with the next load.
    }
}

QCoro::Task<void> TasksState::startSprint(int weeks)
{
    SupabaseClient *client = m_state.client();
    const auto productID = m_state.selectedProductID();
    if (!client || !productID)
        co_return;
    // Kept until the coroutine ends. closeSprint() takes the same hold, so a start and a close
    // cannot overlap either.
    const auto hold = m_sprintChanges.tryHold();
    if (!hold)
        co_return;
    const QDate first = today();
    // Both ends are included, hence the -1: two weeks from 3 March end on 16 March. A count that
    // leads outside the valid dates gives a sprint of one day.
    QDate last = first.addDays(7 * qint64(weeks) - 1);
    if (!last.isValid())
        last = first;
    // The number comes from all sprints listed, closed ones included: with three of them the new
    // one is "Sprint 4".
    const QJsonObject values{
        {u"product_id"_s, Uuid::lower(*productID)},
        {u"name"_s, u"Sprint %1"_s.arg(m_sprints.size() + 1)},
        {u"starts_on"_s, Sprint::dayText(first)},
        {u"ends_on"_s, Sprint::dayText(last)},
    };
    QPointer<TasksState> self(this);
    const CancellationToken session = m_state.sessionScope();
    std::optional<Sprint> started;
    try {
        const QJsonObject row = co_await client->insert(u"sprints"_s, values);
        started = Sprint::fromJson(row);
    } catch (const std::exception &) { }
    if (!self || session.isCancelled() || !isSelected(*productID))
        co_return;
    if (!started) {
        setTasksError(startFailure);
        co_return;
    }
    QList<Sprint> sprints = m_sprints;
    sprints.append(*started);
    setSprints(sprints);
    noteEdit(m_sprintsEditedDuringLoads, started->id);
}

QCoro::Task<void> TasksState::closeSprint()
{
    SupabaseClient *client = m_state.client();
    const auto sprint = currentSprint();
    if (!client || !sprint)
        co_return;
    const auto hold = m_sprintChanges.tryHold();
    if (!hold)
        co_return;
    const QList<PMTask> backlog = backlogTasks();
    // Taken before any task moves, so the moved ones do not shift it. A backlog starting at 5
    // gives 4, and three tasks get 4, 3.999 and 3.998; an empty backlog gives -1.
    const double base = backlog.isEmpty() ? -1 : backlog.first().position - 1;
    // The ids are collected first because updateTask() replaces m_tasks, which must not happen
    // while looping over it.
    QList<QUuid> unfinished;
    for (const PMTask &task : m_tasks) {
        if (task.sprintID == sprint->id && task.status != TaskStatus::done)
            unfinished.append(task.id);
    }
    // Above the whole backlog, the first of them lowest.
    for (qsizetype i = 0; i < unfinished.size(); ++i) {
        const double position = base - double(i) / 1000;
        // Only the sprint and position change: a task in review stays in review in the backlog.
        updateTask(unfinished[i], [position](PMTask &task) {
            task.sprintID.reset();
            task.position = position;
        });
    }
    const QString closedAt = IsoDate::formatUtc(m_state.clock().now());
    QList<Sprint> sprints = m_sprints;
    const auto closing
        = std::find_if(sprints.begin(), sprints.end(), [&](const Sprint &each) { return each.id == sprint->id; });
    closing->closedAt = closedAt;
    // From here currentSprint() skips this sprint, so the board moves on before the backend has
    // answered.
    setSprints(sprints);
    noteEdit(m_sprintsEditedDuringLoads, sprint->id);

    const QJsonObject values{{u"closed_at"_s, closedAt}};
    try {
        co_await client->update(u"sprints"_s, sprint->id, values);
    } catch (const std::exception &) {
        // Closed here until the next load.
    }
}

QCoro::Task<void> TasksState::taskFromInsight(QUuid insightID, std::optional<TaskStatus> status)
{
    const QList<PMInsight> &open = m_state.pm().pmInsights();
    const auto found
        = std::find_if(open.cbegin(), open.cend(), [&](const PMInsight &insight) { return insight.id == insightID; });
    if (found == open.cend())
        co_return;
    // Copied, as the list of insights may change while the task is being created.
    const PMInsight insight = *found;
    // Held per insight until it has been marked done, so different insights can be converted at
    // the same time.
    const auto hold = m_insightDrops.tryHold(insightID.toString());
    if (!hold)
        co_return;
    QPointer<TasksState> self(this);
    // The insight is closed for whoever made the task: not after sign-out.
    const CancellationToken session = m_state.sessionScope();
    const auto task = co_await createTask(insight.displayTitle(), insight.pageID, status.has_value(),
                                          status.value_or(TaskStatus::todo));
    // Without a created task the insight stays open and can be dropped again. A mere change of
    // product does not stop here, since createTask() still returns the row it made.
    if (!self || !task || session.isCancelled())
        co_return;
    co_await m_state.pm().setInsightStatus(insightID, u"done"_s);
}

} // namespace tavorn
