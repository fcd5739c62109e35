#include "model/PageLink.h"

#include "platform/Uuid.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn::PageLink {

namespace {

const QString scheme = u"tavorn"_s;
const QString host = u"page"_s;

// The last component of the path; a trailing slash does not count.
QString lastPathComponent(const QString &path)
{
    QStringView rest(path);
    if (rest.size() > 1 && rest.endsWith(u'/'))
        rest.chop(1);
    const qsizetype slash = rest.lastIndexOf(u'/');
    return rest.mid(slash + 1).toString();
}

// The host as written in the link text after its scheme ends at `colon`,
// without user information or port.
QStringView writtenHost(QStringView link, qsizetype colon)
{
    if (!link.mid(colon).startsWith(u"://"))
        return {};
    QStringView authority = link.mid(colon + 3);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        if (authority[i] == u'/' || authority[i] == u'?' || authority[i] == u'#') {
            authority = authority.left(i);
            break;
        }
    }
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    const qsizetype portColon = authority.indexOf(u':');
    return portColon >= 0 ? authority.left(portColon) : authority;
}

} // namespace

QString url(const QUuid &id)
{
    return scheme + u"://"_s + host + u'/' + Uuid::lower(id);
}

std::optional<QUuid> pageID(QStringView link)
{
    // Scheme and host are compared as written, letter case included.
    const qsizetype colon = link.indexOf(u':');
    if (colon < 0 || link.left(colon) != scheme || writtenHost(link, colon) != host)
        return std::nullopt;
    const QUrl url(link.toString(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return Uuid::parse(lastPathComponent(url.path()));
}

std::optional<QUuid> pageID(const QString &link)
{
    return pageID(QStringView(link));
}

std::optional<QString> pageCode(const QString &link)
{
    static const QRegularExpression shortLink(u"\\Atavorn:([A-Z]+-[1-9][0-9]{0,9})\\z"_s);
    const QRegularExpressionMatch match = shortLink.match(link);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace tavorn::PageLink
