/*
 * Builds responses from fixture JSON and reads the bearer token of a request. The stubs' handlers
 * call forced() before their own checks, so a path listed under "answers" gets its scripted reply
 * even with a wrong token or method.
 */
#include "StubFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs::StubFixture {

HttpResponse answerFrom(const QJsonObject &spec)
{
    HttpResponse response;
    response.status = spec.value(u"status"_s).toInt(200);
    const QJsonValue body = spec.value(u"body"_s);
    // A string goes out raw, without JSON quotes, so a fixture can send malformed JSON.
    if (body.isObject())
        response.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        response.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (body.isString())
        response.body = body.toString().toUtf8();
    response.withHeader("Content-Type", "application/json");
    const QJsonObject headers = spec.value(u"headers"_s).toObject();
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        response.withHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    return response;
}

QString bearer(const HttpRequest &request)
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(authorization.mid(7));
}

std::optional<HttpResponse> forced(const QJsonObject &fixture, const HttpRequest &request)
{
    const QJsonObject spec = fixture.value(u"answers"_s).toObject().value(request.path).toObject();
    // An entry of {} counts as no entry; {"status": 200} forces an empty 200.
    if (spec.isEmpty())
        return std::nullopt;
    return answerFrom(spec);
}

} // namespace tavorn::servicestubs::StubFixture
