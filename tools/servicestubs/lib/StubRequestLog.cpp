/*
 * Keeps requests in the order they are appended and masks secret values by the name of their
 * header or query parameter. Queries are stored as received and masked when toJson() runs. Header
 * values are copied by toJson() as they stand, so they must go through loggedValue() before
 * append().
 */
#include "StubRequestLog.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

QByteArray StubRequest::header(const QByteArray &lowerName) const
{
    for (const auto &[name, value] : headers) {
        if (name == lowerName)
            return value;
    }
    return {};
}

QJsonObject StubRequest::bodyJson() const
{
    return QJsonDocument::fromJson(body).object();
}

QJsonObject StubRequest::toJson() const
{
    QJsonObject names;
    // A repeated header keeps its last value here, while header() returns the first.
    for (const auto &[name, value] : headers)
        names.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return {{u"service"_s, service}, {u"method"_s, method},
            {u"path"_s, path},       {u"query"_s, StubRequestLog::loggedQuery(query)},
            {u"headers"_s, names},   {u"status"_s, status}};
}

QList<StubRequest> StubRequestLog::matching(const QString &service, const QString &method, const QString &path) const
{
    QList<StubRequest> found;
    for (const StubRequest &entry : m_entries) {
        if (entry.service == service && entry.method == method && entry.path == path)
            found.append(entry);
    }
    return found;
}

namespace {

bool isSecretName(const QByteArray &lowerName)
{
    static const QByteArrayList exact{"authorization", "proxy-authorization", "cookie", "set-cookie", "code"};
    if (exact.contains(lowerName))
        return true;
    // These match anywhere in the name, so "x-api-key" and "access_token" are masked. "code" must
    // match whole, which leaves "status_code" readable.
    for (const char *part : {"key", "token", "secret", "password"}) {
        if (lowerName.contains(part))
            return true;
    }
    return false;
}

} // namespace

QByteArray StubRequestLog::loggedValue(const QByteArray &lowerName, const QByteArray &value)
{
    if (!isSecretName(lowerName))
        return value;
    return value.startsWith("Bearer ") ? QByteArrayLiteral("Bearer ***") : QByteArrayLiteral("***");
}

QString StubRequestLog::loggedQuery(const QString &query)
{
    QStringList pairs = query.split(u'&');
    for (QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            continue;
        // The name is decoded and lower-cased for the test only: "%6Bey=abc" is recognised as
        // "key" and becomes "%6Bey=***", with its spelling kept.
        const QByteArray name = QByteArray::fromPercentEncoding(pair.left(equals).toUtf8()).toLower();
        if (isSecretName(name))
            pair = pair.left(equals) + u"=***"_s;
    }
    return pairs.join(u'&');
}

} // namespace tavorn::servicestubs
