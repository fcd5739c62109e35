#pragma once

#include "app/Observed.h"
#include "tasks/PMTask.h"
#include "tasks/Sprint.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// Tasks and sprints of the selected product, as the sprint board shows them.
class TasksState final : public QObject
{
    Q_OBJECT
public:
    explicit TasksState(AppState &state);

    TAVORN_OBSERVED(QList<PMTask>, tasks, setTasks);
    TAVORN_OBSERVED(QList<Sprint>, sprints, setSprints);
    // Failure text of the last task or sprint action.
    TAVORN_OBSERVED(std::optional<QString>, tasksError, setTasksError);

Q_SIGNALS:
    void tasksChanged();
    void sprintsChanged();
    void tasksErrorChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
