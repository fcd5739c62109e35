/*
 * Looks up a project by the id in the path and returns its fixture object as the metrics overview,
 * once forced answers and the key check have been passed.
 */
#include "RevenueCatStub.h"

#include "StubFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse revenueCatError(int status, const QString &type, const QString &message)
{
    return HttpResponse::json(status,
                              QJsonObject{{u"object"_s, u"error"_s}, {u"type"_s, type}, {u"message"_s, message}});
}

} // namespace

void RevenueCatStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"revenuecat.json"_s));
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

HttpResponse RevenueCatStub::handle(const HttpRequest &request)
{
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    const QString key = StubFixture::bearer(request);
    // A request without a key is refused even when the fixture sets none, since both would read as
    // empty strings.
    if (key.isEmpty() || key != m_fixture.value(u"key"_s).toString())
        return revenueCatError(401, u"authentication_error"_s, u"Invalid API key."_s);
    static const QRegularExpression route(u"\\A/v2/projects/([^/]+)/metrics/overview\\z"_s);
    const QRegularExpressionMatch match = route.match(request.path);
    // A path that doesn't match gives a null value, so a wrong path, an unknown project and a
    // wrong method all end in the same 404 below.
    const QJsonValue project
        = match.hasMatch() ? m_fixture.value(u"projects"_s).toObject().value(match.captured(1)) : QJsonValue();
    if (request.method != u"GET"_s || !project.isObject())
        return revenueCatError(404, u"resource_missing"_s, u"Project not found."_s);
    QJsonObject answer = project.toObject();
    // Works on a copy, so the fixture stays unchanged. {"metrics": []} goes out with "object"
    // added, and an "object" set by the fixture is overwritten.
    answer.insert(u"object"_s, u"overview_metrics"_s);
    return HttpResponse::json(200, answer);
}

} // namespace tavorn::servicestubs
