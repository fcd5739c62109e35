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
    for (const auto &[name, value] : headers)
        names.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return {{u"service"_s, service}, {u"method"_s, method}, {u"path"_s, path},
            {u"query"_s, query},     {u"headers"_s, names}, {u"status"_s, status}};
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

bool isSecretHeader(const QByteArray &lowerName)
{
    static const QByteArrayList exact{"authorization", "proxy-authorization", "cookie", "set-cookie"};
    if (exact.contains(lowerName))
        return true;
    for (const char *part : {"key", "token", "secret", "password"}) {
        if (lowerName.contains(part))
            return true;
    }
    return false;
}

} // namespace

QByteArray StubRequestLog::loggedValue(const QByteArray &lowerName, const QByteArray &value)
{
    if (!isSecretHeader(lowerName))
        return value;
    return value.startsWith("Bearer ") ? QByteArrayLiteral("Bearer ***") : QByteArrayLiteral("***");
}

} // namespace tavorn::servicestubs
