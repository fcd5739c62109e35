#pragma once

#include "app/Observed.h"
#include "model/PageStatus.h"
#include "platform/CancellationToken.h"
#include "platform/InFlight.h"
#include "tasks/PMTask.h"
#include "tasks/Sprint.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;

// The selected product's tasks and sprints, read from and written to the
// backend directly (never cached on disk). A change shows at once and is
// written in the background; a creation waits for the backend's row.
// Failures become one sentence in tasksError, which the sprint board shows.
//
// The lists always belong to the selected product: a change of product
// empties them, and an answer that arrives for another product is dropped.
class TasksState final : public QObject
{
    Q_OBJECT
public:
    using Change = std::function<void(PMTask &)>;

    explicit TasksState(AppState &state);

    // As the last read gave them (by position), creations appended.
    TAVORN_OBSERVED(QList<PMTask>, tasks, setTasks);
    // As the last read gave them (by first day), new sprints appended.
    TAVORN_OBSERVED(QList<Sprint>, sprints, setSprints);
    // The last failure of a task or sprint action.
    TAVORN_OBSERVED(std::optional<QString>, tasksError, setTasksError);

    static inline const QString readFailure = u"No he podido leer las tareas. Necesitan conexión."_s;
    static inline const QString createFailure = u"No he podido crear la tarea. Necesita conexión."_s;
    static inline const QString changeFailure = u"No se ha guardado el cambio. Comprueba la conexión."_s;
    static inline const QString startFailure = u"No he podido empezar el sprint. Necesita conexión."_s;
    // Titles keep at most this many user-perceived characters.
    static constexpr qsizetype maxTitleLength = 300;

    // --- Queries, computed on every call

    // The open sprint with the latest first day; the earlier in the list
    // among equals.
    std::optional<Sprint> currentSprint() const;
    // Tasks in no sprint that are not done, by position.
    QList<PMTask> backlogTasks() const;
    // The current sprint's tasks with that status, by position.
    QList<PMTask> sprintTasks(TaskStatus status) const;
    // Every task of a page, in any sprint and status, by position.
    QList<PMTask> tasks(const QUuid &pageID) const;
    // Today on this computer's calendar, from the state's clock.
    QDate today() const;

    // --- Actions

    // Reads both tables for the selected product: both lists replaced and the
    // error cleared, or both kept and the error set.
    QCoro::Task<void> loadTasks();
    // The created row, already appended; nothing for a blank title or a
    // failure. With `inSprint` and no open sprint the task lands in the
    // backlog.
    QCoro::Task<std::optional<PMTask>> createTask(QString title, std::optional<QUuid> pageID, bool inSprint,
                                                  TaskStatus status);
    void updateTask(const QUuid &id, const Change &change);
    // Into the current sprint with that status, at the end of every list.
    void moveTask(const QUuid &id, TaskStatus status);
    // Out of its sprint; a done task becomes todo.
    void moveToBacklog(const QUuid &id);
    void deleteTask(const QUuid &id);
    // A sprint of 7 × weeks days from today, named after the count so far.
    QCoro::Task<void> startSprint(int weeks);
    // Unfinished tasks go above the whole backlog; returns once the backend
    // has answered for the sprint.
    QCoro::Task<void> closeSprint();
    // A sprint start or close waiting for the backend: another one pressed
    // meanwhile does nothing, and the board shows its buttons busy.
    const InFlight &sprintChanges() const { return m_sprintChanges; }
    // A task from an open insight, in the current sprint with `status` or in
    // the backlog without one; the insight is then marked done. The same
    // insight dropped again while its task is being made does nothing.
    QCoro::Task<void> taskFromInsight(QUuid insightID, std::optional<TaskStatus> status);

    // Empties the lists and the error, and drops what is on its way.
    void forget();

    // Background writes still waiting for the backend.
    int runningWrites() const { return m_runningWrites; }

    // Takes every insight payload among dropped board strings into the phase
    // `status`, in order; whether there was one.
    bool dropInsights(const QStringList &texts, PageStatus status);

Q_SIGNALS:
    void tasksChanged();
    void sprintsChanged();
    void tasksErrorChanged();
    // The last running background write has ended.
    void writesFinished();

private:
    class WriteScope;
    class LoadScope;

    double nextPosition() const;
    // The next position for a creation: creations still waiting for the
    // backend took theirs already, so each gets its own.
    double reservePosition();
    bool isSelected(const QUuid &productID) const;
    static QJsonObject changedColumns(const PMTask &task);
    QCoro::Task<void> writeTask(QUuid id, QJsonObject values);
    QCoro::Task<void> removeTask(QUuid id);

    AppState &m_state;
    // Cancels the reads of the running loads when the product changes.
    CancellationToken m_loads;
    InFlight m_sprintChanges;
    InFlight m_insightDrops;
    // The highest position handed to a creation, while any is running.
    std::optional<double> m_reservedPosition;
    int m_runningCreations = 0;
    int m_runningWrites = 0;
    // The tasks created, changed or deleted here while a load ran, in
    // order: the rows it reads may predate them, and here they win.
    int m_runningLoads = 0;
    QList<QUuid> m_editedDuringLoads;
    // The same for sprints started or closed here.
    QList<QUuid> m_sprintsEditedDuringLoads;
    void noteEdit(QList<QUuid> &edits, const QUuid &id);
};

} // namespace tavorn
