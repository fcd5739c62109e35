/*
 * Serves a user, teams, projects and deployments from one JSON fixture. handle() tries the forced
 * answers, then checks token and method, and matches the path exactly. Project and deployment
 * lists go to helpers that choose their data by query parameter. Failures share one nested error
 * object built by vercelError().
 */
#include "VercelStub.h"

#include "StubFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse vercelError(int status, const QString &code, const QString &message)
{
    return HttpResponse::json(status,
                              QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, code}, {u"message"_s, message}}}});
}

} // namespace

void VercelStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"vercel.json"_s));
    // An unreadable file leaves the fixture alone; an unparsable one empties it, and every request
    // then gets 403.
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

HttpResponse VercelStub::handle(const HttpRequest &request)
{
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    const QString token = StubFixture::bearer(request);
    if (token.isEmpty() || token != m_fixture.value(u"token"_s).toString())
        return vercelError(403, u"forbidden"_s, u"Not authorized"_s);
    if (request.method != u"GET"_s)
        return vercelError(405, u"method_not_allowed"_s, u"Method not allowed"_s);
    if (request.path == u"/v2/user"_s) {
        return HttpResponse::json(
            200, QJsonObject{{u"user"_s, QJsonObject{{u"username"_s, m_fixture.value(u"username"_s)}}}});
    }
    if (request.path == u"/v2/teams"_s) {
        QJsonArray teams;
        // Copying just id and name keeps the team's scripted "status" and "projects" out of the
        // list.
        for (const QJsonValue &team : m_fixture.value(u"teams"_s).toArray())
            teams.append(QJsonObject{{u"id"_s, team[u"id"_s]}, {u"name"_s, team[u"name"_s]}});
        return HttpResponse::json(200, QJsonObject{{u"teams"_s, teams}});
    }
    if (request.path == u"/v9/projects"_s)
        return projects(request);
    if (request.path == u"/v6/deployments"_s)
        return deployments(request);
    return vercelError(404, u"not_found"_s, u"Not found"_s);
}

HttpResponse VercelStub::projects(const HttpRequest &request) const
{
    const QString teamID = request.queryValue(u"teamId"_s);
    // A null teamId selects the top-level projects. An empty but non-null one goes on to the team
    // search.
    if (teamID.isNull())
        return HttpResponse::json(200, QJsonObject{{u"projects"_s, m_fixture.value(u"projects"_s)}});
    for (const QJsonValue &team : m_fixture.value(u"teams"_s).toArray()) {
        if (team[u"id"_s].toString() != teamID)
            continue;
        // A team with "status": 500 still appears in /v2/teams, but its project list fails with
        // 500. Without "status" the default of 200 lets the list through.
        if (const int status = team[u"status"_s].toInt(200); status != 200)
            return vercelError(status, u"internal_server_error"_s, u"Something went wrong"_s);
        // A team without "projects" yields {}, because inserting an undefined value adds no key.
        return HttpResponse::json(200, QJsonObject{{u"projects"_s, team[u"projects"_s]}});
    }
    return vercelError(403, u"forbidden"_s, u"Not a member of this team"_s);
}

HttpResponse VercelStub::deployments(const HttpRequest &request) const
{
    // The list is keyed by project id alone and isn't checked against "projects". An empty array
    // is a valid answer with 200; a missing key is undefined and gives 404.
    const QJsonValue list = m_fixture.value(u"deployments"_s).toObject().value(request.queryValue(u"projectId"_s));
    if (!list.isArray())
        return vercelError(404, u"not_found"_s, u"Project not found"_s);
    return HttpResponse::json(200, QJsonObject{{u"deployments"_s, list}});
}

} // namespace tavorn::servicestubs
