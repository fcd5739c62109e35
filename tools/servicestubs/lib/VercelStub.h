#pragma once

#include "StubService.h"

#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// Vercel's REST API as Tavorn reads it, from a fixture a test loads (or
// tavorn-services from <data>/vercel.json):
//
//   {"token": "vc_…", "username": "ana",
//    "projects": [{"id": "prj_1", "name": "web"}],
//    "teams": [{"id": "team_1", "name": "Equipo", "projects": […],
//               "status": 500}],            // forces the team's project list
//    "deployments": {"prj_1": [{"uid": …, "created": …, …}]},
//    "answers": {"/v2/teams": {"status": 403}}}
//
// Another bearer token answers 403 with Vercel's error object, a project
// without deployments in the fixture 404.
class VercelStub final : public StubService
{
public:
    static inline const QString serviceName = u"vercel"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }

private:
    HttpResponse projects(const HttpRequest &request) const;
    HttpResponse deployments(const HttpRequest &request) const;

    QJsonObject m_fixture;
};

} // namespace tavorn::servicestubs
