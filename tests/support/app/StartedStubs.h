#pragma once

#include "ServiceStubs.h"

#include <QString>

namespace tavorn::test {

// tavorn-services on loopback for a fixture of several services; a stand-in
// that cannot listen ends the test process.
struct StartedStubs
{
    servicestubs::ServiceStubs stubs;

    StartedStubs()
    {
        if (!stubs.start())
            qFatal("tavorn-services could not listen on loopback");
    }

    template <typename Stub> Stub &stub() { return stubs.stub<Stub>(); }

    QString base(const QString &service) const { return stubs.baseUrl(service).toString(); }

    // The service's requests, of one method when one is given.
    qsizetype requests(const QString &service, const QString &method = {}) const
    {
        qsizetype count = 0;
        for (const auto &request : stubs.requestLog().entries())
            count += request.service == service && (method.isEmpty() || request.method == method) ? 1 : 0;
        return count;
    }
};

} // namespace tavorn::test
