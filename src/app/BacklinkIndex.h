#pragma once

#include "model/LocalPage.h"
#include "model/PageLinkIndex.h"
#include "model/PageSummary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace tavorn {

// The pages whose texts link to a page, for a view that asks again after
// every save: it keeps the links of every text it read, and reads again
// only the texts that changed since.
class BacklinkIndex
{
public:
    // The pages of `pages` other than `pageID` whose texts link to it, by
    // title in Spanish order.
    QList<PageSummary> backlinks(const QHash<QUuid, LocalPage> &pages, const QUuid &pageID);

private:
    void follow(const QHash<QUuid, LocalPage> &pages);

    PageLinkIndex m_links;
    // Each page's text as last read. Held here, a text cannot change in
    // place: one that is the same string as the page's is its text still.
    QHash<QUuid, QString> m_readTexts;
};

} // namespace tavorn
