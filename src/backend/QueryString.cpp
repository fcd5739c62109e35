/*
 * Builds URLs from parts that are percent-encoded one by one before being joined, so the only
 * delimiters are those added here.
 */
#include "backend/QueryString.h"

namespace tavorn::QueryString {

QByteArray encodeComponent(const QString &text)
{
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("*()"));
}

QByteArray encode(const Items &items)
{
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += encodeComponent(name) + '=' + encodeComponent(value);
    }
    return query;
}

QUrl appendingPath(const QUrl &base, const QStringList &segments)
{
    // Works on the encoded path so that escapes already in `base` survive. Trailing slashes go
    // first: "/a/" with segment "b/c" gives "/a/b%2Fc", not "/a//b%2Fc".
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    for (const QString &segment : segments)
        path += u'/' + QString::fromLatin1(encodeComponent(segment));
    QUrl url = base;
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

QUrl withQuery(QUrl url, const Items &items)
{
    if (items.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(QString::fromLatin1(encode(items)), QUrl::TolerantMode);
    return url;
}

} // namespace tavorn::QueryString
