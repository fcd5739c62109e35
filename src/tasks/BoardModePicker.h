#pragma once

#include <QWidget>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class SegmentedControl;

// "Fases" or "Sprint": which board the board screen shows, kept in the
// setting "boardMode" and followed when it changes elsewhere.
class BoardModePicker final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString toolTipText = u"Fases: en qué punto está cada función. Sprint: qué se hace estas "
                                              "semanas, tarea a tarea."_s;

    explicit BoardModePicker(AppState &state, QWidget *parent = nullptr);

    SegmentedControl *control() const { return m_control; }

private:
    AppState &m_state;
    SegmentedControl *m_control;
};

} // namespace tavorn
