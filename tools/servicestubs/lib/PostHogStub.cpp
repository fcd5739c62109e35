/*
 * Serves canned query results without running any query: the statement in the body is compared as
 * text and selects which part of the project's fixture goes back. The checks run from forced
 * answer to key, route, project and body, so a wrong key answers 401 even for an unknown project.
 */
#include "PostHogStub.h"

#include "StubFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

// Matched character by character, so a change in the client's statement, even in spacing, must be
// made here too. The 1 makes weeks start on Monday.
const QString weeklyStatement
    = u"SELECT toStartOfWeek(timestamp, 1) AS w, count(DISTINCT person_id) FROM events WHERE timestamp > now() - "
      "INTERVAL 8 WEEK GROUP BY w ORDER BY w"_s;
// Each row is a name, the count of the last 7 days and that of the 7 days before, as in ["signup",
// 12, 9]. "ORDER BY 2" sorts by the recent count.
const QString eventsStatement
    = u"SELECT event, countIf(timestamp > now() - INTERVAL 7 DAY), countIf(timestamp <= now() - INTERVAL 7 DAY) "
      "FROM events WHERE timestamp > now() - INTERVAL 14 DAY AND NOT startsWith(event, '$') GROUP BY event ORDER "
      "BY 2 DESC LIMIT 15"_s;

HttpResponse postHogError(int status, const QString &type, const QString &detail)
{
    return HttpResponse::json(status, QJsonObject{{u"type"_s, type}, {u"detail"_s, detail}});
}

} // namespace

void PostHogStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"posthog.json"_s));
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

HttpResponse PostHogStub::handle(const HttpRequest &request)
{
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    const QString key = StubFixture::bearer(request);
    if (key.isEmpty() || key != m_fixture.value(u"key"_s).toString())
        return postHogError(401, u"authentication_error"_s, u"Invalid personal API key."_s);
    // "/eu/api/projects/12345/query/" and the same path without "/eu" both capture "12345". The
    // final slash is required.
    static const QRegularExpression route(u"\\A(?:/(?:eu|us))?/api/projects/([^/]+)/query/\\z"_s);
    const QRegularExpressionMatch match = route.match(request.path);
    if (!match.hasMatch() || request.method != u"POST"_s)
        return postHogError(404, u"invalid_request"_s, u"Not found."_s);
    const QJsonValue project = m_fixture.value(u"projects"_s).toObject().value(match.captured(1));
    if (!project.isObject())
        return postHogError(404, u"invalid_request"_s, u"Not found."_s);

    // A body that isn't JSON ends up as an empty object, so it fails the kind test below with 400.
    // The content type must match exactly, without a charset.
    const QJsonObject query = QJsonDocument::fromJson(request.body).object().value(u"query"_s).toObject();
    if (query.value(u"kind"_s).toString() != u"HogQLQuery"_s || request.header("content-type") != "application/json")
        return postHogError(400, u"validation_error"_s, u"Expected a HogQLQuery."_s);
    const QString statement = query.value(u"query"_s).toString();
    QJsonValue results;
    if (statement == weeklyStatement)
        results = project[u"weekly"_s];
    else if (statement == eventsStatement)
        results = project[u"events"_s];
    else if (statement == u"SELECT 1"_s)
        results = QJsonArray{QJsonArray{1}};
    else
        return postHogError(400, u"validation_error"_s, u"Unknown statement."_s);
    return HttpResponse::json(200, QJsonObject{{u"results"_s, results}});
}

} // namespace tavorn::servicestubs
