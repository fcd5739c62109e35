#pragma once

#include "StubService.h"

#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// PostHog's query API as Tavorn asks it, from a fixture a test loads (or
// tavorn-services from <data>/posthog.json):
//
//   {"key": "phx_…",
//    "projects": {"12345": {"weekly": [["2026-12-14T00:00:00Z", 40], …],
//                           "events": [["signup", 12, 9], …]}},
//    "answers": {"/eu/api/projects/12345/query/": {"status": 403}}}
//
// Only POST "/api/projects/<id>/query/" with a HogQLQuery body is served,
// also under "/eu" and "/us" (the two cloud regions), and only Tavorn's
// three statements: the weekly people (the project's "weekly" as results),
// its own events ("events") and "SELECT 1". Another statement answers 400,
// another bearer key 401, an unknown project 404.
class PostHogStub final : public StubService
{
public:
    static inline const QString serviceName = u"posthog"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }

private:
    QJsonObject m_fixture;
};

} // namespace tavorn::servicestubs
