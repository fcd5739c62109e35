#pragma once

#include "tasks/TaskStatus.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;

// What the task list of a spec shows: the count of done tasks and one row
// per task of the page, by position.
struct SpecTasksModel
{
    struct Row
    {
        QUuid id;
        QString title;
        bool done = false;
        QString icon;
        QString toggleHelp;
        // The status label of a task in a sprint.
        std::optional<QString> sprintStatus;
        bool operator==(const Row &) const = default;
    };

    // "<done>/<total>", nothing without tasks.
    std::optional<QString> count;
    QList<Row> rows;

    bool operator==(const SpecTasksModel &) const = default;

    static inline const QString fieldPlaceholder = u"Añadir tarea…"_s;
    static inline const QString fieldHelp = u"Escribe y pulsa ↩: la tarea va al backlog del tablero de sprint"_s;

    static SpecTasksModel of(const AppState &state, const QUuid &pageID);
    // The toggle: a done task goes back to todo, any other becomes done.
    static TaskStatus toggled(TaskStatus status);
};

} // namespace tavorn
