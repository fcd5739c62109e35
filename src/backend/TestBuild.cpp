/*
 * Decides from the configured backend address whether this process is a test build.
 */
#include "backend/TestBuild.h"

#include "platform/HttpAddress.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavorn::TestBuild {

bool isActive()
{
    static const bool active = isActive(Configuration::main());
    return active;
}

bool isActive(const Configuration &configuration)
{
    // A missing address becomes an empty QUrl, which is not valid, so the result is false.
    const QUrl address(configuration.string(Configuration::supabaseURLKey).value_or(QString()), QUrl::StrictMode);
    return address.isValid() && HttpAddress::isLoopbackHost(address.host());
}

} // namespace tavorn::TestBuild
