// Page actions that reach beyond one page: renaming an area, relations,
// deletion with descendants and backlinks. All work on the
// local store only; changes reach the backend through the sync.
#include "app/AppState.h"

#include "app/BacklinkIndex.h"
#include "platform/Text.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Must equal the limit setArea applies in AppStatePages.cpp, or a renamed area screen would show a
// name that no page carries.
constexpr qsizetype areaNameLength = 60;

// Puts pages without a number behind the numbered ones of their kind.
int numberOrLast(const PageSummary &page)
{
    return page.number.value_or(std::numeric_limits<int>::max());
}

// Every page below `root`, parents before their children, whatever product
// holds them. A cycle of parents cannot loop.
QList<QUuid> descendantsOf(const QHash<QUuid, LocalPage> &pages, const QUuid &root)
{
    // One pass groups the pages by parent, so the walk below need not scan the whole store for
    // each page.
    QHash<QUuid, QList<QUuid>> children;
    for (const LocalPage &page : pages) {
        if (page.parentID)
            children[*page.parentID].append(page.id);
    }
    QList<QUuid> result;
    // The root counts as seen from the start. If A is the parent of B and B the parent of A, the
    // descendants of A are just B.
    QSet<QUuid> seen{root};
    QList<QUuid> queue{root};
    // Walks by index because the queue grows inside the loop, which could invalidate iterators.
    for (qsizetype next = 0; next < queue.size(); ++next) {
        for (const QUuid &child : children.value(queue[next])) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            result.append(child);
            queue.append(child);
        }
    }
    return result;
}

} // namespace

// Renaming to an area that already exists merges the two. Each page moved is an edit of its own,
// with its own revision.
void AppState::renameArea(const QString &oldName, const QString &newName)
{
    const QString trimmed = Text::trimBlanks(newName);
    if (trimmed.isEmpty() || trimmed == oldName)
        return;
    for (const PageSummary &page : pages()) {
        if (page.area == oldName)
            setArea(trimmed, page.id);
    }
    // An open screen of the old area follows the rename, with the name cut just as setArea cuts
    // it.
    if (m_screen.type() == Screen::Case::area && m_screen.payloadText() == oldName)
        setScreen(Screen::area(Text::leftGraphemes(trimmed, areaNameLength)));
}

// A relation is stored on one page but shown on both, so the page's own list is joined with the
// pages that name it. The set removes duplicates when both sides hold the link. Ids no longer in
// the store are skipped, as are pages in the sketch area.
QList<PageSummary> AppState::relatedPages(const QUuid &pageID) const
{
    const auto page = localPage(pageID);
    if (!page)
        return {};
    QSet<QUuid> ids(page->related.begin(), page->related.end());
    ids.unite(m_store->pagesRelatingTo(pageID));
    ids.remove(pageID);

    QList<PageSummary> result;
    for (const QUuid &id : std::as_const(ids)) {
        const auto it = m_store->pages().constFind(id);
        if (it == m_store->pages().constEnd() || it->area == sketchArea)
            continue;
        result.append(it->summary());
    }
    std::stable_sort(result.begin(), result.end(), [](const PageSummary &a, const PageSummary &b) {
        if (a.kind.sortOrder() != b.kind.sortOrder())
            return a.kind.sortOrder() < b.kind.sortOrder();
        return numberOrLast(a) < numberOrLast(b);
    });
    return result;
}

// Writes the link on the first page only. Because relatedPages looks both ways, a link from B to A
// that it lists also stops A from adding one to B.
void AppState::relate(const QUuid &pageID, const QUuid &otherID)
{
    if (pageID == otherID)
        return;
    for (const PageSummary &related : relatedPages(pageID)) {
        if (related.id == otherID)
            return;
    }
    editMetadata(pageID, [&otherID](LocalPage &page) { page.related.append(otherID); });
}

// Either page may hold the link, or both, so it is dropped from each. A page that does not name
// the other gets no new revision.
void AppState::unrelate(const QUuid &pageID, const QUuid &otherID)
{
    if (!m_store)
        return;
    const auto dropFrom = [this](const QUuid &holder, const QUuid &named) {
        const auto page = localPage(holder);
        if (page && page->related.contains(named))
            editMetadata(holder, [&named](LocalPage &p) { p.related.removeAll(named); });
    };
    dropFrom(pageID, otherID);
    dropFrom(otherID, pageID);
}

void AppState::deletePage(const QUuid &pageID)
{
    if (!m_store)
        return;
    QList<QUuid> doomed{pageID};
    // Collected before anything is removed, because the walk needs the parent links still in the
    // store.
    doomed += descendantsOf(m_store->pages(), pageID);
    for (const QUuid &id : std::as_const(doomed)) {
        // Drops the page's flusher first, so a later flush does not run it for a deleted page.
        m_flushers.remove(id);
        const auto page = localPage(id);
        // Only a page with a server edit time needs a deletion queued for the backend. The mark is
        // decided before the removal, while the page can still be read.
        if (page && page->serverEditedAt)
            m_store->markDeleted(id);
        m_store->remove(id);
    }
    if (m_selectedPageID && doomed.contains(*m_selectedPageID))
        setSelectedPageID(std::nullopt);
    scheduleSync();
}

QList<PageSummary> AppState::backlinks(const QUuid &pageID) const
{
    if (!m_store)
        return {};
    // Asked once: a view that asks after every save keeps an index of its own.
    BacklinkIndex index;
    return index.backlinks(*m_store, pageID);
}

} // namespace tavorn
