#pragma once

#include "StubService.h"

#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// The Supabase Management API as Tavorn reads it (projects, a project, its
// health, migrations and security advisor), from a fixture a test loads (or
// tavorn-services from <data>/supabase-management.json):
//
//   {"token": "sbp_…",
//    "projects": [{"ref": "abc", "name": "app", "status": "ACTIVE_HEALTHY",
//                  "health": […], "migrations": […], "lints": […]}],
//    "answers": {"/v1/projects/abc/health": {"status": 500}}}
//
// Another bearer token answers 401, an unknown project 404, both with the
// API's {"message": …} body.
class SupabaseManagementStub final : public StubService
{
public:
    static inline const QString serviceName = u"supabase-management"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }

private:
    QJsonObject m_fixture;
};

} // namespace tavorn::servicestubs
