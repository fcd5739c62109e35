#pragma once

class QAction;
class QMenu;

namespace tavorn {

class Updates;

// "Buscar actualizaciones…": a check the user asks for. A test build looks
// for no releases, so there it is disabled.
namespace UpdateCommands {

QAction *add(QMenu &menu, Updates &updates, bool testBuild);

} // namespace UpdateCommands

} // namespace tavorn
