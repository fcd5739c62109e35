#pragma once

#include <QHash>
#include <QSet>
#include <QStringView>
#include <QUuid>

namespace tavorn {

// Which pages' texts link to which: a text links to a page when it holds
// that page's link, PageLink::url(). Kept one page at a time, so a page
// saved costs a scan of its own text, not of every page's.
class PageLinkIndex
{
public:
    // The pages whose texts link to `target`, itself among them when its
    // own text links to it.
    QSet<QUuid> linking(const QUuid &target) const;

    // `page`'s text is now `content`.
    void set(const QUuid &page, QStringView content);
    // `page` is gone.
    void remove(const QUuid &page);

    // Every page `content` links to.
    static QSet<QUuid> linksIn(QStringView content);

private:
    QHash<QUuid, QSet<QUuid>> m_targetsOf;
    QHash<QUuid, QSet<QUuid>> m_linkingTo;
};

} // namespace tavorn
