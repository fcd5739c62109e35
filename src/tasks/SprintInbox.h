#pragma once

#include "tasks/InboxFrame.h"

#include <QList>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;

// The inbox at the left of the sprint board: one entry per insight sent to
// the board, dragged onto a column to become a task there.
class SprintInbox final : public InboxFrame
{
    Q_OBJECT
public:
    static inline const QString headerToolTip
        = u"Avisos de Tavorn. Arrástralos al backlog o al sprint para convertirlos en tareas."_s;

    explicit SprintInbox(AppState &state, QWidget *parent = nullptr);

    QList<QWidget *> entryWidgets() const { return m_shown; }

private:
    void refresh();

    AppState &m_state;
    QList<QWidget *> m_shown;
};

} // namespace tavorn
