#pragma once

#include <QString>
#include <QStringList>

namespace tavorn {

// Which running Tavorn a start belongs to, and what it hands over to it.
// Worked out from the configuration and the arguments alone, so a start
// that only passes a link on needs nothing else.
namespace AppInstance {

// "tavorn" or, in a test build, "tavorn-pruebas": the two never share a
// running instance.
QString name(bool testBuild);
// The name of this process's build.
QString name();

// The arguments that are tavorn: links.
QStringList linksIn(const QStringList &arguments);

} // namespace AppInstance

} // namespace tavorn
