/*
 * Decides which link targets the editor follows, and writes Markdown links by that same decision,
 * so make() never builds a link that isFollowed() refuses.
 */
#include "editor/MarkdownLink.h"

#include "editor/LinkLabel.h"
#include "model/PageLink.h"

using namespace Qt::StringLiterals;

namespace tavorn::MarkdownLink {

bool opensOutside(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || scheme == u"http" || scheme == u"mailto";
}

bool isFollowed(const QString &target)
{
    if (target.isEmpty() || target.contains(u')'))
        return false;
    for (const QChar c : target) {
        if (c.isSpace())
            return false;
    }
    if (PageLink::pageID(target))
        return true;
    // Strict parsing refuses a malformed address instead of repairing it. "https:page" has no host
    // and fails, while a mailto address needs none.
    const QUrl url(target, QUrl::StrictMode);
    return url.isValid() && opensOutside(url) && (url.scheme().toLower() == u"mailto" || !url.host().isEmpty());
}

QString make(const QString &label, const QString &target)
{
    const QString clean = LinkLabel::clean(label);
    return isFollowed(target) ? u"[%1](%2)"_s.arg(clean, target) : clean;
}

} // namespace tavorn::MarkdownLink
