/*
 * Adds one menu entry that runs the updater's check; the menu owns the returned action, so callers
 * must not delete it.
 */
#include "app/UpdateCommands.h"

#include "app/Updates.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace tavorn::UpdateCommands {

QAction *add(QMenu &menu, Updates &updates, bool testBuild)
{
    QAction *action = menu.addAction(u"Buscar actualizaciones…"_s);
    action->setEnabled(!testBuild);
    QObject::connect(action, &QAction::triggered, &updates, &Updates::check);
    return action;
}

} // namespace tavorn::UpdateCommands
