#include "app/UpdateCommands.h"

#include "app/Updates.h"

#include <QAction>
#include <QMenu>

namespace tavorn::UpdateCommands {

QAction *add(QMenu &menu, Updates &updates, bool testBuild)
{
    QAction *action = menu.addAction(QStringLiteral("Buscar actualizaciones…"));
    action->setEnabled(!testBuild);
    QObject::connect(action, &QAction::triggered, &updates, &Updates::check);
    return action;
}

} // namespace tavorn::UpdateCommands
