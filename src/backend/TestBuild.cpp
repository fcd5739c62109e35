#include "backend/TestBuild.h"

using namespace Qt::StringLiterals;

namespace tavorn::TestBuild {

bool isActive()
{
    static const bool active = isActive(Configuration::main());
    return active;
}

bool isActive(const Configuration &configuration)
{
    const QString address = configuration.string(Configuration::supabaseURLKey).value_or(QString());
    return address.contains(u"127.0.0.1"_s) || address.contains(u"localhost"_s);
}

} // namespace tavorn::TestBuild
