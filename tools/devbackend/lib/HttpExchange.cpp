/*
 * Builds responses and decodes query strings into ordered items, which the lookup methods then
 * scan from the front. Repeated names stay separate items, and a name sent without "=" keeps a
 * null value, so the raw form can still be told apart in the list.
 */
#include "HttpExchange.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

QString HttpRequest::queryValue(const QString &name) const
{
    for (const QueryItem &item : query) {
        // An item sent as "a" or "a=" gives an empty but non-null string, so a null result means
        // the name is absent.
        if (item.name == name)
            return item.value.isNull() ? u""_s : item.value;
    }
    return {};
}

bool HttpRequest::hasQuery(const QString &name) const
{
    for (const QueryItem &item : query) {
        if (item.name == name)
            return true;
    }
    return false;
}

HttpResponse HttpResponse::json(int status, const QJsonDocument &document)
{
    HttpResponse response;
    response.status = status;
    response.body = document.toJson(QJsonDocument::Compact);
    response.headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json; charset=utf-8"));
    return response;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray &location)
{
    HttpResponse response;
    // 303 makes the client fetch the location with GET, even after a POST.
    response.status = 303;
    response.headers.append(QPair<QByteArray, QByteArray>("Location", location));
    return response;
}

// Appends without looking for the name, so setting a header twice sends it twice.
HttpResponse &HttpResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(QPair<QByteArray, QByteArray>(name, value));
    return *this;
}

namespace {

QString decodeComponent(QByteArray part)
{
    // Has to come before the percent decoding: afterwards a plus decoded from "%2B" would turn
    // into a space too.
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

QList<QueryItem> parseQuery(const QByteArray &rawQuery)
{
    QList<QueryItem> items;
    if (rawQuery.isEmpty())
        return items;
    // Split before decoding, so "%26" and "%3D" stay inside values. "a=1&&b&c=x=y" gives a=1, b
    // with a null value, and c="x=y", cut at the first "=".
    for (const QByteArray &pair : rawQuery.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            items.append({decodeComponent(pair), QString()});
        else
            items.append({decodeComponent(pair.left(equals)), decodeComponent(pair.mid(equals + 1))});
    }
    return items;
}

} // namespace tavorn::devbackend
