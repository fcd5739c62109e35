#pragma once

#include "tasks/BoardCardModel.h"

#include <QHash>
#include <QString>
#include <QUuid>

namespace tavorn {

// The checklist counts of the specs a column has read, by page: a spec's
// text is read line by line again only once it has changed, so a search
// keystroke that redraws its cards costs a comparison per card.
class BoardCountsCache
{
public:
    BoardCardModel::Counts counts(const QUuid &pageID, const QString &markdown);

private:
    struct Entry
    {
        QString markdown;
        BoardCardModel::Counts counts;
    };
    QHash<QUuid, Entry> m_entries;
};

} // namespace tavorn
