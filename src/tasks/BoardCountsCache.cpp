/*
 * Keeps one entry per page, with the counts beside the text they came from; a different text is
 * counted anew and replaces the entry.
 */
#include "tasks/BoardCountsCache.h"

namespace tavorn {

BoardCardModel::Counts BoardCountsCache::counts(const QUuid &pageID, const QString &markdown)
{
    auto found = m_entries.find(pageID);
    if (found != m_entries.end() && found->markdown == markdown)
        return found->counts;
    const BoardCardModel::Counts counts = BoardCardModel::counts(markdown);
    m_entries.insert(pageID, {markdown, counts});
    return counts;
}

} // namespace tavorn
