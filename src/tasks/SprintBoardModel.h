#pragma once

#include "model/ColorPair.h"
#include "tasks/TaskCard.h"
#include "tasks/TaskColumn.h"
#include "ui/style/AlertText.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;

// What the sprint board shows, computed from the state without widgets.
struct SprintBoardModel
{
    // The header items of the running sprint.
    struct Header
    {
        QString name;
        QString range;
        int done = 0;
        int total = 0;
        QString daysLeft;
        ColorPair daysLeftColor;
        friend bool operator==(const Header &, const Header &) = default;
    };

    std::optional<Header> sprint;
    std::optional<QString> error;
    bool showsInbox = false;
    QList<TaskCard::Model> backlog;
    // One list per task status, in the order of the statuses; empty without
    // a sprint.
    std::array<QList<TaskCard::Model>, 4> statuses;

    static SprintBoardModel of(const AppState &state);

    static inline const QString backlogHint
        = u"Lo que aún no está en ningún sprint. Arrástralo al sprint cuando vayas a hacerlo."_s;
    static TaskColumn::Spec backlogColumn();
    static TaskColumn::Spec statusColumn(TaskStatus status);

    // The inbox when insights wait, the backlog, and the four statuses or
    // the no-sprint panel.
    static int columnCount(bool showsInbox, bool hasSprint);
    // Every column's width in a board area `boardWidth` wide: the row's
    // share, at most 320 and at least 220.
    static double columnWidth(double boardWidth, int columns);
    static QString daysLeftText(int daysLeft);
    static ColorPair daysLeftColor(int daysLeft);
    static QString progressToolTip(int done, int total);
    // "¿Cerrar Sprint 3?" and what becomes of the unfinished tasks.
    static AlertText closeConfirmation(const AppState &state);

    friend bool operator==(const SprintBoardModel &, const SprintBoardModel &) = default;
};

} // namespace tavorn
