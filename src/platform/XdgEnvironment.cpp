/*
 * Unsets each of four XDG base directory variables that holds a relative path, leaving absolute
 * and unset ones as they are.
 */
#include "platform/XdgEnvironment.h"

#include <QDir>
#include <QtGlobal>

namespace tavorn::XdgEnvironment {

void ignoreRelativeBaseDirectories()
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        if (qEnvironmentVariableIsSet(name) && QDir::isRelativePath(qEnvironmentVariable(name)))
            qunsetenv(name);
    }
}

} // namespace tavorn::XdgEnvironment
