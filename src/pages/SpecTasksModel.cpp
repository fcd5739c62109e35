/*
 * Turns a page's tasks, read from the state at the time of the call, into plain values that can be
 * compared with those shown before.
 */
#include "pages/SpecTasksModel.h"

#include "app/AppState.h"
#include "tasks/TasksState.h"

namespace tavorn {

SpecTasksModel SpecTasksModel::of(const AppState &state, const QUuid &pageID)
{
    SpecTasksModel model;
    const QList<PMTask> tasks = state.tasks().tasks(pageID);
    qsizetype done = 0;
    for (const PMTask &task : tasks) {
        const bool isDone = task.status == TaskStatus::done;
        done += isDone ? 1 : 0;
        Row row{task.id,
                task.title,
                isDone,
                task.status.icon(),
                isDone ? u"Marcar como por hacer"_s : u"Marcar como hecha"_s,
                std::nullopt};
        // Tasks outside a sprint keep this empty, and their row then has no status label.
        if (task.sprintID)
            row.sprintStatus = task.status.label();
        model.rows.append(row);
    }
    // Two done out of five gives "2/5"; a page without tasks leaves the count unset rather than
    // "0/0".
    if (!tasks.isEmpty())
        model.count = u"%1/%2"_s.arg(done).arg(tasks.size());
    return model;
}

TaskStatus SpecTasksModel::toggled(TaskStatus status)
{
    return status == TaskStatus::done ? TaskStatus::todo : TaskStatus::done;
}

} // namespace tavorn
