/*
 * Answers read-only project requests from one JSON fixture. Each request passes the forced
 * answers, then the token, then the method, and only then is its path split into segments and
 * looked up. The first failing check decides the status, so a POST with a wrong token gets 401,
 * not 405.
 */
#include "SupabaseManagementStub.h"

#include "StubFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse problem(int status, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{u"message"_s, message}});
}

// These keys sit inside the project in the fixture but are served by their own paths, so the
// project answers leave them out.
QJsonObject withoutSideReads(QJsonObject project)
{
    for (const QString &key : {u"health"_s, u"migrations"_s, u"lints"_s})
        project.remove(key);
    return project;
}

} // namespace

void SupabaseManagementStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"supabase-management.json"_s));
    // A file that can't be opened keeps the current fixture. One that doesn't parse replaces it
    // with an empty object, after which every request gets 401.
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

HttpResponse SupabaseManagementStub::handle(const HttpRequest &request)
{
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    const QString token = StubFixture::bearer(request);
    // The empty check matters when the fixture has no "token": a request without one would
    // otherwise compare equal.
    if (token.isEmpty() || token != m_fixture.value(u"token"_s).toString())
        return problem(401, u"Unauthorized"_s);
    if (request.method != u"GET"_s)
        return problem(405, u"Method not allowed"_s);
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.at(0) != u"v1"_s || parts.at(1) != u"projects"_s)
        return problem(404, u"Not found"_s);
    const QJsonArray projects = m_fixture.value(u"projects"_s).toArray();
    if (parts.size() == 2) {
        QJsonArray list;
        for (const QJsonValue &project : projects)
            list.append(withoutSideReads(project.toObject()));
        return HttpResponse::json(200, QJsonDocument(list));
    }
    QJsonObject project;
    for (const QJsonValue &candidate : projects) {
        // The loop runs to the end, so the last of several projects with the same ref wins.
        if (candidate[u"ref"_s].toString() == parts.at(2))
            project = candidate.toObject();
    }
    if (project.isEmpty())
        return problem(404, u"Project not found"_s);
    // "/v1/projects/abc/database/migrations" has five segments; dropping three leaves
    // "database/migrations".
    const QString rest = parts.mid(3).join(u'/');
    if (rest.isEmpty())
        return HttpResponse::json(200, withoutSideReads(project));
    if (rest == u"health"_s)
        return HttpResponse::json(200, QJsonDocument(project.value(u"health"_s).toArray()));
    if (rest == u"database/migrations"_s)
        return HttpResponse::json(200, QJsonDocument(project.value(u"migrations"_s).toArray()));
    if (rest == u"advisors/security"_s)
        return HttpResponse::json(200, QJsonObject{{u"lints"_s, project.value(u"lints"_s).toArray()}});
    return problem(404, u"Not found"_s);
}

} // namespace tavorn::servicestubs
