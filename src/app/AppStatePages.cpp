// Page creation and local edits. Pages are local first: every change lands
// in the store at once and a sync is scheduled; nothing here waits, throws
// or talks to the backend, and an action that lacks its store, product or
// page does nothing.
#include "app/AppState.h"

#include "backend/LocalStore.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "pm/PMState.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Both limits count graphemes, not UTF-16 units, so a cut never splits an emoji or an accented
// letter.
constexpr qsizetype ideaTitleLength = 200;
constexpr qsizetype areaNameLength = 60;

// New pages go after their highest sibling: positions 1 and 2.5 give 3.5, and the first page of a
// level gets 1. Gaps left by removed pages are not refilled.
double nextPosition(const QList<PageSummary> &siblings)
{
    if (siblings.isEmpty())
        return 1;
    const auto highest = std::max_element(siblings.begin(), siblings.end(),
                                          [](const auto &a, const auto &b) { return a.position < b.position; });
    return highest->position + 1;
}

QList<PageSummary> pagesOf(const LocalStore &store, const QUuid &productID)
{
    QList<PageSummary> pages;
    for (const LocalPage &page : store.pages()) {
        if (page.productID == productID)
            pages.append(page.summary());
    }
    return pages;
}

// Compares optionals, so an empty parentID selects the top-level pages and not every page.
QList<PageSummary> siblingsOf(const QList<PageSummary> &pages, const std::optional<QUuid> &parentID)
{
    QList<PageSummary> siblings;
    for (const PageSummary &page : pages) {
        if (page.parentID == parentID)
            siblings.append(page);
    }
    return siblings;
}

} // namespace

// The common end of every edit to an existing page. The copy passed in gets a fresh edit time,
// loses its writer mark, turns dirty and moves up one revision before it replaces the stored page.
// Callers must first rule out an edit that changes nothing, because this always counts one.
void AppState::recordChange(LocalPage page)
{
    page.editedAt = m_clock.now();
    page.writtenBy.reset();
    page.dirty = true;
    page.revision += 1;
    m_store->put(page);
    scheduleSync();
}

// Stores a new page exactly as built, without the revision step of recordChange. Callers schedule
// the sync themselves.
void AppState::putNewPage(LocalPage page)
{
    m_store->put(page);
}

std::optional<QUuid> AppState::createPage(PageKind kind, const std::optional<QUuid> &parentID,
                                          const std::optional<PageStatus> &status, const QString &content)
{
    if (!m_selectedProductID)
        return std::nullopt;
    return createPageIn(*m_selectedProductID, kind, parentID, status, content);
}

// Works for any product in the store, but only a page made in the selected product becomes the
// selected page. The returned id is already in the store, so the caller can edit that page at
// once.
std::optional<QUuid> AppState::createPageIn(const QUuid &productID, PageKind kind, const std::optional<QUuid> &parentID,
                                            const std::optional<PageStatus> &status, const QString &content)
{
    const auto product = productInStore(productID);
    if (!product)
        return std::nullopt;
    const bool selected = m_selectedProductID == product->id;
    LocalPage page = LocalPage::newIn(product->id, parentID, kind,
                                      nextPosition(siblingsOf(pagesOf(*m_store, product->id), parentID)), status,
                                      QUuid::createUuid(), m_clock.now());
    page.content = content;
    // An open area screen with no page selected gives its area to the new page. Otherwise a
    // subpage takes the area of its parent, if the parent is still in the store.
    if (selected && !m_selectedPageID && m_screen.type() == Screen::Case::area)
        page.area = m_screen.payloadText();
    if (parentID && !page.area) {
        const auto parent = m_store->pages().constFind(*parentID);
        if (parent != m_store->pages().constEnd())
            page.area = parent->area;
    }
    putNewPage(page);
    if (selected)
        setSelectedPageID(page.id);
    // Ideas leave the remembered kind alone, so noting one does not change it for later pages.
    if (!status || !status->isIdea())
        setLastKind(kind);
    scheduleSync();
    return page.id;
}

void AppState::createPage(const PageTemplate &from, const std::optional<QUuid> &parentID)
{
    createPage(from.kind, parentID, from.idea ? std::optional<PageStatus>(PageStatus::research) : std::nullopt,
               from.content);
}

// Adds a top-level spec in research to the selected product. Unlike createPageIn, it leaves the
// selection and the last kind as they were. A title of whitespace alone creates nothing.
void AppState::createIdea(const QString &title, const std::optional<QString> &area)
{
    if (!m_store)
        return;
    const auto product = productInStore(m_selectedProductID);
    if (!product)
        return;
    const QString trimmed = Text::trimWhitespace(title);
    if (trimmed.isEmpty())
        return;
    LocalPage page
        = LocalPage::newIn(product->id, std::nullopt, PageKind::spec, nextPosition(siblingsOf(pages(), std::nullopt)),
                           PageStatus::research, QUuid::createUuid(), m_clock.now());
    page.title = Text::leftGraphemes(trimmed, ideaTitleLength);
    page.area = area;
    putNewPage(page);
    scheduleSync();
}

// Returns a copy: changes to it reach the store only through recordChange or editMetadata.
std::optional<LocalPage> AppState::localPage(const QUuid &pageID) const
{
    if (!m_store)
        return std::nullopt;
    const auto it = m_store->pages().constFind(pageID);
    if (it == m_store->pages().constEnd())
        return std::nullopt;
    return *it;
}

// An empty optional leaves that field as it is, while a blank title is replaced by the
// placeholder. Any other title is kept with its outer blanks, so typing a space at the end is not
// undone. If neither field differs, no revision is made and no sync is scheduled.
void AppState::saveLocal(const QUuid &pageID, const std::optional<QString> &title,
                         const std::optional<QString> &content)
{
    auto page = localPage(pageID);
    if (!page)
        return;
    QString newTitle = page->title;
    if (title)
        newTitle = Text::trimBlanks(*title).isEmpty() ? u"Sin título"_s : *title;
    const QString newContent = content.value_or(page->content);
    if (newTitle == page->title && newContent == page->content)
        return;
    page->title = newTitle;
    page->content = newContent;
    recordChange(*page);
}

// Each kind has its own set of statuses, so the old status may not exist in the new kind and is
// reset to the initial one.
void AppState::setKind(PageKind kind, const QUuid &pageID)
{
    auto page = localPage(pageID);
    if (!page || page->kind == kind)
        return;
    page->kind = kind;
    page->status = kind.initialStatus();
    recordChange(*page);
}

// Runs the change on a copy and compares it with the stored page, so a change without effect costs
// no revision. With a stored revision of 4, the page ends at 5 even if the change touched the
// counter.
void AppState::editMetadata(const QUuid &pageID, const std::function<void(LocalPage &)> &change)
{
    const auto stored = localPage(pageID);
    if (!stored)
        return;
    LocalPage copy = *stored;
    change(copy);
    if (copy == *stored)
        return;
    // The bookkeeping is the store's, not the change's: one edit, one revision.
    copy.revision = stored->revision;
    recordChange(copy);
}

// A status that the page's kind does not list is ignored.
void AppState::setStatus(PageStatus status, const QUuid &pageID)
{
    const auto page = localPage(pageID);
    if (!page)
        return;
    const PageStatus old = page->status;
    if (!page->kind.statuses().contains(status))
        return;
    // The new status is stored before the review is asked for, and setting the same status again
    // asks for none.
    editMetadata(pageID, [status](LocalPage &p) { p.status = status; });
    if (old != status)
        m_pm->autoReviewIfNeeded(pageID, status);
}

// No name and a blank name both clear the area.
void AppState::setArea(const std::optional<QString> &area, const QUuid &pageID)
{
    std::optional<QString> name;
    if (area) {
        const QString trimmed = Text::trimBlanks(*area);
        if (!trimmed.isEmpty())
            name = Text::leftGraphemes(trimmed, areaNameLength);
    }
    editMetadata(pageID, [&name](LocalPage &p) { p.area = name; });
}

} // namespace tavorn
