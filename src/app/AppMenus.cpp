/*
 * Builds the two menus of the window's menu bar and ties their actions to the application state.
 * The constructor adds the entries in the order they appear and makes this object a child of the
 * bar, so it ends with it. From then on refresh() follows changes of phase and last kind, while a
 * triggered action calls into the state; quitting is only signalled, for a listener to carry out.
 */
#include "app/AppMenus.h"

#include "app/AppState.h"
#include "app/UpdateCommands.h"
#include "platform/DetachedTask.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace tavorn {

AppMenus::AppMenus(AppState &state, Updates &updates, bool testBuild, QMenuBar &bar) : QObject(&bar), m_state(state)
{
    QMenu *app = bar.addMenu(u"Tavorn"_s);
    m_checkForUpdates = UpdateCommands::add(*app, updates, testBuild);
    app->addSeparator();
    m_quit = app->addAction(u"Salir de Tavorn"_s);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_quit, &QAction::triggered, this, &AppMenus::quitRequested);

    QMenu *file = bar.addMenu(u"Archivo"_s);
    m_newPage = file->addAction(QString());
    m_newPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // The last kind is read when the action fires, not when the menu is built.
    connect(m_newPage, &QAction::triggered, this, [this] { m_state.createPage(m_state.lastKind()); });

    m_newIdea = file->addAction(u"Apuntar una idea"_s);
    m_newIdea->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    connect(m_newIdea, &QAction::triggered, this,
            [this] { m_state.createPage(PageKind::spec, std::nullopt, PageStatus::research); });

    m_newPageOfKind = file->addMenu(u"Nueva página de tipo"_s);
    for (const PageKind kind : PageKind::allCases()) {
        // Each action captures its own copy of the kind, since the loop variable is gone by the
        // time it is triggered.
        QAction *action = m_newPageOfKind->addAction(kind.label());
        connect(action, &QAction::triggered, this, [this, kind] { m_state.createPage(kind); });
    }

    file->addSeparator();
    m_syncNow = file->addAction(u"Sincronizar ahora"_s);
    m_syncNow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(m_syncNow, &QAction::triggered, this, [this] {
        // It reports through the sync status; what escapes goes to the log.
        startDetached(&m_state, m_state.sync(), logFailure(u"la sincronización pedida desde el menú ha fallado"_s));
    });

    connect(&m_state, &AppState::phaseChanged, this, &AppMenus::refresh);
    connect(&m_state, &AppState::lastKindChanged, this, &AppMenus::refresh);
    // The new page action was added without text and the signals tell only of later changes, so
    // the first label and enabled states are set here.
    refresh();
}

void AppMenus::refresh()
{
    m_newPage->setText(u"Nueva página: "_s + m_state.lastKind().label());
    const bool ready = m_state.phase() == AppState::Phase::ready;
    m_newIdea->setEnabled(ready);
    m_newPageOfKind->setEnabled(ready);
    m_syncNow->setEnabled(ready);
}

} // namespace tavorn
