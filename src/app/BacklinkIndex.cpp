/*
 * Answers each query in two steps: it brings its link index up to the store's present revision,
 * then looks up the linking pages and sorts them. The update reads either the pages the store
 * lists as changed or, failing that list, all of them. Both ways end in read(), which skips a text
 * it already holds.
 */
#include "app/BacklinkIndex.h"

#include "app/SpanishCollation.h"

#include <algorithm>

namespace tavorn {

namespace {

// Compares the buffers and not the characters, so the cost does not grow with the text. Equal
// texts in separate buffers count as different, which costs one needless reading and nothing else.
bool sameString(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

} // namespace

QList<PageSummary> BacklinkIndex::backlinks(const LocalStore &store, const QUuid &pageID)
{
    follow(store);
    const QHash<QUuid, LocalPage> &pages = store.pages();
    QList<PageSummary> result;
    for (const QUuid &id : m_links.linking(pageID)) {
        // A page that links to itself is left out.
        if (id != pageID)
            result.append(pages.value(id).summary());
    }
    std::stable_sort(result.begin(), result.end(), [](const PageSummary &a, const PageSummary &b) {
        return SpanishCollation::compare(a.title, b.title) < 0;
    });
    return result;
}

void BacklinkIndex::follow(const LocalStore &store)
{
    // A revision means something only for the store it came from, so another store, like the first
    // call, leads to a full pass.
    const std::optional<QSet<QUuid>> changed = m_store == &store ? store.pagesChangedSince(m_revision) : std::nullopt;
    if (changed) {
        for (const QUuid &id : *changed)
            read(store.pages(), id);
    } else {
        readAll(store.pages());
    }
    m_store = &store;
    m_revision = store.pagesRevision();
}

void BacklinkIndex::readAll(const QHash<QUuid, LocalPage> &pages)
{
    // Pages that are gone are dropped first, since the loop below visits existing pages only.
    for (auto read = m_readTexts.begin(); read != m_readTexts.end();) {
        if (pages.contains(read.key())) {
            ++read;
            continue;
        }
        m_links.remove(read.key());
        read = m_readTexts.erase(read);
    }
    for (auto page = pages.cbegin(); page != pages.cend(); ++page)
        read(pages, page.key());
}

void BacklinkIndex::read(const QHash<QUuid, LocalPage> &pages, const QUuid &id)
{
    const auto page = pages.constFind(id);
    // A changed id can belong to a page no longer in the store; its links and its text go
    // together.
    if (page == pages.constEnd()) {
        m_links.remove(id);
        m_readTexts.remove(id);
        return;
    }
    const auto read = m_readTexts.constFind(id);
    if (read != m_readTexts.constEnd() && sameString(*read, page->content))
        return;
    m_links.set(id, page->content);
    m_readTexts.insert(id, page->content);
}

} // namespace tavorn
