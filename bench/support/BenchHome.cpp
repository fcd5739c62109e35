/*
 * Redirects the data, settings and cache folders into the temporary folder through environment
 * variables, so it must run before anything in the process looks them up.
 */
#include "BenchHome.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace tavorn::bench {

BenchHome::BenchHome(const char *platform)
{
    qputenv("XDG_DATA_HOME", path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (path() + u"/config"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (path() + u"/cache"_s).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", platform);
}

QString BenchHome::settingsFile() const
{
    return path() + u"/config/bench.json"_s;
}

} // namespace tavorn::bench
