#include "app/BacklinkIndex.h"

#include "app/SpanishCollation.h"

#include <algorithm>

namespace tavorn {

namespace {

bool sameString(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

} // namespace

QList<PageSummary> BacklinkIndex::backlinks(const QHash<QUuid, LocalPage> &pages, const QUuid &pageID)
{
    follow(pages);
    QList<PageSummary> result;
    for (const QUuid &id : m_links.linking(pageID)) {
        if (id != pageID)
            result.append(pages.value(id).summary());
    }
    std::stable_sort(result.begin(), result.end(), [](const PageSummary &a, const PageSummary &b) {
        return SpanishCollation::compare(a.title, b.title) < 0;
    });
    return result;
}

void BacklinkIndex::follow(const QHash<QUuid, LocalPage> &pages)
{
    for (auto read = m_readTexts.begin(); read != m_readTexts.end();) {
        if (pages.contains(read.key())) {
            ++read;
            continue;
        }
        m_links.remove(read.key());
        read = m_readTexts.erase(read);
    }
    for (const LocalPage &page : pages) {
        const auto read = m_readTexts.find(page.id);
        if (read != m_readTexts.end() && sameString(*read, page.content))
            continue;
        m_links.set(page.id, page.content);
        m_readTexts.insert(page.id, page.content);
    }
}

} // namespace tavorn
