/*
 * Words the failure of a new account's check by testing for a refused credential first, then for a
 * lost connection, and passing on the rest.
 */
#include "services/connections/FirstConnection.h"

#include "github/GitHubError.h"
#include "platform/NetworkError.h"
#include "services/clients/ServiceHttp.h"

using namespace Qt::StringLiterals;

namespace tavorn::FirstConnection {

void rethrow(const std::exception &error, const QString &service, bool isToken)
{
    const auto *refusal = dynamic_cast<const ServiceClientError *>(&error);
    const auto *gitHubRefusal = dynamic_cast<const GitHubError *>(&error);
    const bool refused = (refusal && refusal->isUnauthorized()) || (gitHubRefusal && gitHubRefusal->isUnauthorized());
    if (isToken && refused)
        throw Error(service + u" no ha aceptado ese token. Revisa que lo hayas copiado entero."_s);
    if (isOffline(error))
        throw Error(u"No se puede conectar con "_s + service + u". Revisa tu conexión a internet."_s);
    // A bare throw keeps the exception's own type; with no exception being handled it would
    // terminate the program.
    throw;
}

} // namespace tavorn::FirstConnection
