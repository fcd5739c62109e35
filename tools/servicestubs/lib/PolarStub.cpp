/*
 * Answers a single subscription listing from the fixture, after a chain of checks in which the
 * first failure decides the status: forced answer, token, route, then query.
 */
#include "PolarStub.h"

#include "StubFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse polarError(int status, const QString &error, const QString &detail)
{
    return HttpResponse::json(status, QJsonObject{{u"error"_s, error}, {u"detail"_s, detail}});
}

} // namespace

void PolarStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"polar.json"_s));
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

HttpResponse PolarStub::handle(const HttpRequest &request)
{
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    const QString token = StubFixture::bearer(request);
    // The empty test matters when the fixture has no "token": that reads as an empty string, which
    // a request without a bearer token would otherwise match.
    if (token.isEmpty() || token != m_fixture.value(u"token"_s).toString())
        return polarError(401, u"invalid_token"_s, u"The access token provided is invalid."_s);
    if (request.method != u"GET"_s || request.path != u"/v1/subscriptions/"_s)
        return polarError(404, u"ResourceNotFound"_s, u"Not found"_s);
    // Both values are compared as text, so "limit=0100" answers 422 just as a missing limit does.
    if (request.queryValue(u"active"_s) != u"true"_s || request.queryValue(u"limit"_s) != u"100"_s)
        return polarError(422, u"RequestValidationError"_s, u"Unexpected parameters."_s);
    // Missing "items" become an empty array, but "pagination" is sent only when the fixture has
    // it.
    QJsonObject answer{{u"items"_s, m_fixture.value(u"items"_s).toArray()}};
    if (m_fixture.contains(u"pagination"_s))
        answer.insert(u"pagination"_s, m_fixture.value(u"pagination"_s));
    return HttpResponse::json(200, answer);
}

} // namespace tavorn::servicestubs
