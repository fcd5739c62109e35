#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace tavorn::devbackend {

// One query item as the client wrote it, decoded the way the row service
// decodes it: "+" is a space, "%2B" a plus.
struct QueryItem
{
    QString name;
    QString value;
};

// A request as the services see it, copied out of the HTTP server so it can
// be held and answered later.
struct HttpRequest
{
    QString method; // "GET", "POST", ...
    QString path; // decoded path, "/rest/v1/pages"
    QByteArray rawQuery; // as received, still percent-encoded
    QList<QueryItem> query; // decoded, in order
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString peer; // the client's address

    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
    // The first item with this name, or a null string.
    QString queryValue(const QString &name) const;
    bool hasQuery(const QString &name) const;
};

struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const QJsonDocument &document);
    static HttpResponse json(int status, const QJsonObject &object) { return json(status, QJsonDocument(object)); }
    static HttpResponse empty(int status);
    static HttpResponse redirect(const QByteArray &location);
    HttpResponse &withHeader(const QByteArray &name, const QByteArray &value);
};

// Splits a raw query on "&" and "=", turns "+" into a space and decodes
// percent escapes in names and values.
QList<QueryItem> parseQuery(const QByteArray &rawQuery);

} // namespace tavorn::devbackend
