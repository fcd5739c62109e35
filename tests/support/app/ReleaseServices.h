#pragma once

#include "AppStoreStub.h"
#include "ExpoStub.h"
#include "GooglePlayStub.h"
#include "StartedStubs.h"
#include "SupabaseManagementStub.h"
#include "VercelStub.h"
#include "services/clients/ServiceEndpoints.h"

#include <QTest>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// The release and hosting services played by tavorn-services on loopback:
// each test loads the fixtures it needs (see each stub's header) and points
// the connections at endpoints().
struct ReleaseServices : StartedStubs
{
    ServiceEndpoints endpoints() const
    {
        ServiceEndpoints endpoints;
        endpoints.vercel = stubs.baseUrl(servicestubs::VercelStub::serviceName);
        endpoints.appStore = QUrl(base(servicestubs::AppStoreStub::serviceName) + u"/v1/"_s);
        endpoints.play
            = QUrl(base(servicestubs::GooglePlayStub::serviceName) + u"/androidpublisher/v3/applications/"_s);
        endpoints.googleToken = QUrl(playTokenAddress());
        endpoints.expo = QUrl(base(servicestubs::ExpoStub::serviceName) + u"/graphql"_s);
        endpoints.supabase = stubs.baseUrl(servicestubs::SupabaseManagementStub::serviceName);
        endpoints.allowLoopbackHttp = true;
        return endpoints;
    }

    QString playTokenAddress() const { return base(servicestubs::GooglePlayStub::serviceName) + u"/token"_s; }
};

} // namespace tavorn::test
