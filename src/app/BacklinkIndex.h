#pragma once

#include "backend/LocalStore.h"
#include "model/LocalPage.h"
#include "model/PageLinkIndex.h"
#include "model/PageSummary.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

namespace tavorn {

// The pages whose texts link to a page, for a view that asks again after
// every save: it keeps the links of every text it read, and reads again only
// the pages the store changed since; past the store's record of changes, it
// looks at every page and reads the texts that are no longer the ones it
// read.
class BacklinkIndex
{
public:
    // The pages of `store` other than `pageID` whose texts link to it, by
    // title in Spanish order.
    QList<PageSummary> backlinks(const LocalStore &store, const QUuid &pageID);

private:
    void follow(const LocalStore &store);
    void readAll(const QHash<QUuid, LocalPage> &pages);
    void read(const QHash<QUuid, LocalPage> &pages, const QUuid &id);

    PageLinkIndex m_links;
    // Each page's text as last read. Held here, a text cannot change in
    // place: one that is the same string as the page's is its text still.
    QHash<QUuid, QString> m_readTexts;
    // The store read and its revision then.
    QPointer<const LocalStore> m_store;
    quint64 m_revision = 0;
};

} // namespace tavorn
