/*
 * Serves two fixture lists, subscriptions and charges, and is strict about how they are asked for.
 * Key and method are checked before the path, so a POST to an unknown path answers 405 and not
 * 404.
 */
#include "StripeStub.h"

#include "StubFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse stripeError(int status, const QString &type, const QString &message)
{
    return HttpResponse::json(status,
                              QJsonObject{{u"error"_s, QJsonObject{{u"type"_s, type}, {u"message"_s, message}}}});
}

// Keeps the order of the query, so the comparisons in handle() also fix the order of the
// parameters.
QStringList itemsOf(const HttpRequest &request)
{
    QStringList items;
    for (const auto &item : request.query)
        items.append(item.name + u'=' + item.value);
    return items;
}

// A missing list, or one that isn't an object, becomes an empty last page, so a fixture needs to
// name only the lists its test uses.
QJsonObject listOr(const QJsonValue &fixture)
{
    return fixture.isObject() ? fixture.toObject() : QJsonObject{{u"data"_s, QJsonArray()}, {u"has_more"_s, false}};
}

} // namespace

void StripeStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"stripe.json"_s));
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

HttpResponse StripeStub::handle(const HttpRequest &request)
{
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    const QString key = StubFixture::bearer(request);
    if (key.isEmpty() || key != m_fixture.value(u"key"_s).toString())
        return stripeError(401, u"invalid_request_error"_s, u"Invalid API Key provided."_s);
    if (request.method != u"GET"_s)
        return stripeError(405, u"invalid_request_error"_s, u"Method not allowed."_s);
    const QStringList items = itemsOf(request);
    if (request.path == u"/v1/subscriptions"_s) {
        // The same three parameters in another order, or with one more, answer 400.
        if (items != QStringList{u"status=active"_s, u"limit=100"_s, u"expand[]=data.items.data.price"_s})
            return stripeError(400, u"invalid_request_error"_s, u"Unexpected parameters."_s);
        return HttpResponse::json(200, listOr(m_fixture.value(u"subscriptions"_s)));
    }
    if (request.path == u"/v1/charges"_s) {
        // "created[gte]=1700000000" passes and "created[gte]=" doesn't. The time is only checked
        // for its form: the fixture's charges are returned unfiltered.
        static const QRegularExpression since(u"\\Acreated\\[gte\\]=\\d+\\z"_s);
        // The size test comes first because at(0) and at(1) need both items.
        if (items.size() != 2 || items.at(0) != u"limit=100"_s || !since.match(items.at(1)).hasMatch())
            return stripeError(400, u"invalid_request_error"_s, u"Unexpected parameters."_s);
        return HttpResponse::json(200, listOr(m_fixture.value(u"charges"_s)));
    }
    return stripeError(404, u"invalid_request_error"_s, u"Unrecognized request URL."_s);
}

} // namespace tavorn::servicestubs
