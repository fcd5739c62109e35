/*
 * Turns the state into the plain values the sprint board draws, and holds the board's texts and
 * width arithmetic. SprintBoardModel::of is the entry: it fills what is shown with or without a
 * sprint first, then adds the header and the status lists if one is running. The board compares
 * two results to decide whether to redraw, so whatever should cause a redraw must end up in a
 * compared field.
 */
#include "tasks/SprintBoardModel.h"

#include "app/AppState.h"
#include "pm/PMState.h"
#include "tasks/TasksState.h"
#include "ui/style/Theme.h"

#include <algorithm>

namespace tavorn {

namespace {

QList<TaskCard::Model> cards(const QList<PMTask> &tasks, bool inSprint, const QHash<QUuid, PageSummary> &pages)
{
    QList<TaskCard::Model> result;
    result.reserve(tasks.size());
    for (const PMTask &task : tasks)
        result.append(TaskCard::Model::of(task, inSprint, pages));
    return result;
}

// The pages tasks may link to, looked up once per drawing.
QHash<QUuid, PageSummary> pagesOf(const AppState &state, const QList<PMTask> &tasks)
{
    // With no linked task the table stays empty and the pages are not walked; TaskCard::Model::of
    // does not look into it for a task without a page.
    const bool anyLinked = std::any_of(tasks.cbegin(), tasks.cend(), [](const PMTask &task) { return task.pageID; });
    QHash<QUuid, PageSummary> pages;
    if (!anyLinked)
        return pages;
    for (const PageSummary &page : state.pages())
        pages.insert(page.id, page);
    return pages;
}

} // namespace

SprintBoardModel SprintBoardModel::of(const AppState &state)
{
    const TasksState &tasks = state.tasks();
    SprintBoardModel model;
    model.error = tasks.tasksError();
    model.showsInbox = !state.pm().inboxInsights().isEmpty();
    const QHash<QUuid, PageSummary> pages = pagesOf(state, tasks.tasks());
    model.backlog = cards(tasks.backlogTasks(), false, pages);
    const auto sprint = tasks.currentSprint();
    // Error, inbox flag and backlog are already set here. The header stays unset and the status
    // lists empty, which the board takes as having no sprint.
    if (!sprint)
        return model;
    const QDate today = tasks.today();
    Header header{sprint->name, sprint->range(today), 0, 0, QString(), {}};
    // Both numbers come from one pass over the tasks, matched by sprint id: two done among five in
    // the sprint give done 2 and total 5.
    for (const PMTask &task : tasks.tasks()) {
        if (task.sprintID != sprint->id)
            continue;
        ++header.total;
        header.done += task.status == TaskStatus::done ? 1 : 0;
    }
    const int daysLeft = sprint->daysLeft(today);
    header.daysLeft = daysLeftText(daysLeft);
    header.daysLeftColor = daysLeftColor(daysLeft);
    model.sprint = header;
    for (const TaskStatus status : TaskStatus::allCases())
        model.statuses[size_t(status)] = cards(tasks.sprintTasks(status), true, pages);
    return model;
}

TaskColumn::Spec SprintBoardModel::backlogColumn()
{
    // The backlog has a hint and no status; the status columns below have a status and no hint.
    return {u"Backlog"_s, u"tray.full"_s, std::nullopt, backlogHint};
}

TaskColumn::Spec SprintBoardModel::statusColumn(TaskStatus status)
{
    return {status.label(), status.icon(), status, std::nullopt};
}

int SprintBoardModel::columnCount(bool showsInbox, bool hasSprint)
{
    // Inbox and sprint give 2 + 4 = 6 columns; neither gives 1 + 1 = 2, the backlog and the panel.
    // The result is never 0, so columnWidth can divide by it.
    return (showsInbox ? 2 : 1) + (hasSprint ? int(TaskStatus::allCases().size()) : 1);
}

double SprintBoardModel::columnWidth(double boardWidth, int columns)
{
    constexpr double spacing = 10;
    // 1400 with six columns leaves (1400 - 32 - 50) / 6 = 219.7, raised to 220, so the row is
    // slightly wider than the board. 1000 with two columns leaves 479, cut to 320.
    const double share = (boardWidth - 32 - (columns - 1) * spacing) / columns;
    return std::max(std::min(share, 320.0), 220.0);
}

QString SprintBoardModel::daysLeftText(int daysLeft)
{
    // 2 or more is a countdown, 1 the last day; 0 and negative numbers read as finished, and
    // daysLeftColor turns red at the same point.
    if (daysLeft >= 2)
        return u"quedan %1 días"_s.arg(daysLeft);
    return daysLeft == 1 ? u"último día"_s : u"terminado"_s;
}

ColorPair SprintBoardModel::daysLeftColor(int daysLeft)
{
    return daysLeft > 0 ? Theme::textFaint : Theme::red;
}

QString SprintBoardModel::progressToolTip(int done, int total)
{
    return u"%1 de %2 tareas hechas"_s.arg(done).arg(total);
}

AlertText SprintBoardModel::closeConfirmation(const AppState &state)
{
    const TasksState &tasks = state.tasks();
    const auto sprint = tasks.currentSprint();
    qsizetype unfinished = 0;
    for (const TaskStatus status : TaskStatus::allCases()) {
        // Counts whatever is not done, in any other status. With no sprint running the title falls
        // back on a general wording.
        if (status != TaskStatus::done)
            unfinished += tasks.sprintTasks(status).size();
    }
    return {u"¿Cerrar %1?"_s.arg(sprint ? sprint->name : u"el sprint"_s),
            unfinished > 0 ? u"Lo que no está hecho (%1) vuelve al backlog, arriba del todo."_s.arg(unfinished)
                           : u"Está todo hecho."_s};
}

} // namespace tavorn
