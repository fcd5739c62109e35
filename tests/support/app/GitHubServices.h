/*
 * Starts the service stubs as soon as the struct is constructed, so a test can load a JSON fixture
 * and hand endpoints() to a client at once. What that client sends ends up in the stubs' request
 * log, which requests() narrows to the GitHub service.
 */
#pragma once

#include "GitHubStub.h"
#include "ServiceStubs.h"
#include "github/GitHubEndpoints.h"

#include <QJsonDocument>
#include <QTest>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// GitHub played by tavorn-services on loopback: each test loads the fixture
// it needs (see GitHubStub) and points clients at endpoints().
struct GitHubServices
{
    servicestubs::ServiceStubs stubs;

    GitHubServices()
    {
        if (!stubs.start())
            qFatal("tavorn-services could not listen on loopback");
    }

    servicestubs::GitHubStub &github() { return stubs.github(); }
    // Text that does not parse, or whose top level is an array, gives an empty object, so it loads
    // as an empty fixture without an error.
    void load(const QByteArray &json) { github().setFixture(QJsonDocument::fromJson(json).object()); }
    void load(QJsonObject fixture) { github().setFixture(std::move(fixture)); }

    GitHubEndpoints endpoints() const
    {
        GitHubEndpoints endpoints;
        endpoints.api = stubs.baseUrl(u"github"_s);
        endpoints.web = stubs.baseUrl(u"github"_s);
        endpoints.allowLoopbackHttp = true;
        return endpoints;
    }

    QList<servicestubs::StubRequest> requests(const QString &method, const QString &path) const
    {
        return stubs.requestLog().matching(u"github"_s, method, path);
    }
};

} // namespace tavorn::test
