#pragma once

#include "HttpExchange.h"

#include <QString>

namespace tavorn::servicestubs {

using devbackend::HttpRequest;
using devbackend::HttpResponse;

// One outside service played by the stand-in. The server hands it every
// request under "/<name>", with that prefix already taken off the path, so
// its base URL is http://127.0.0.1:<port>/<name>.
class StubService
{
public:
    virtual ~StubService() = default;

    // The path prefix and the name in the request log: "anthropic".
    virtual QString name() const = 0;
    virtual HttpResponse handle(const HttpRequest &request) = 0;
    // Loads the service's script from the program's data folder, when the
    // service keeps one there (tavorn-services --data DIR).
    virtual void loadFrom(const QString &dataDir) { Q_UNUSED(dataDir); }
};

} // namespace tavorn::servicestubs
