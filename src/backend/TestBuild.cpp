#include "backend/TestBuild.h"

namespace tavorn::TestBuild {

bool isActive()
{
    static const bool active = isActive(Configuration::main());
    return active;
}

bool isActive(const Configuration &configuration)
{
    const QString address = configuration.string(Configuration::supabaseURLKey).value_or(QString());
    return address.contains(u"127.0.0.1"_qs) || address.contains(u"localhost"_qs);
}

} // namespace tavorn::TestBuild
