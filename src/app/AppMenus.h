#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace tavorn {

class AppState;
class Updates;

// The window's menus: "Tavorn" (updates, quit) and "Archivo" with the new
// page commands and "Sincronizar ahora". "Nueva página: <kind>" is always
// enabled (it does nothing before a product is open); the others only while
// the phase is ready.
class AppMenus final : public QObject
{
    Q_OBJECT
public:
    AppMenus(AppState &state, Updates &updates, bool testBuild, QMenuBar &bar);

    QAction *checkForUpdates() const { return m_checkForUpdates; }
    QAction *newPage() const { return m_newPage; }
    QAction *newIdea() const { return m_newIdea; }
    QMenu *newPageOfKind() const { return m_newPageOfKind; }
    QAction *syncNow() const { return m_syncNow; }
    QAction *quit() const { return m_quit; }

Q_SIGNALS:
    void quitRequested();

private:
    void refresh();

    AppState &m_state;
    QAction *m_checkForUpdates;
    QAction *m_quit;
    QAction *m_newPage;
    QAction *m_newIdea;
    QMenu *m_newPageOfKind;
    QAction *m_syncNow;
};

} // namespace tavorn
