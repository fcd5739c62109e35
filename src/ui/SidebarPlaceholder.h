#pragma once

#include <QWidget>

class QStackedLayout;

namespace tavorn {

class AppState;
class MainView;

// Stands in for the sidebar and its icon rail until they are built: the
// new-page button, the areas title with its "+", a sentence on what the
// sidebar will hold, and the sync state at the foot. It follows the main
// window's mode and never changes it.
class SidebarPlaceholder final : public QWidget
{
    Q_OBJECT
public:
    SidebarPlaceholder(AppState &state, MainView &view, QWidget *parent = nullptr);

private:
    void followMode();

    MainView &m_view;
    QStackedLayout *m_stack;
    QWidget *m_full;
    QWidget *m_rail;
};

} // namespace tavorn
