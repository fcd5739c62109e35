// The lists derived from the local store and the selection. Only the page
// summaries are kept, for as long as the store's pages revision and the
// selected product stay; every other list reads the store again.
#include "app/AppState.h"

#include "platform/Text.h"

#include <algorithm>
#include <limits>

namespace tavorn {

namespace {

// Text equality of area names: the same Unicode text after canonical
// normalization, letter case counting.
QString canonical(const QString &text)
{
    // An "é" stored as one code point and one stored as "e" plus a combining accent become the
    // same text here.
    return text.normalized(QString::NormalizationForm_C);
}

// A missing area matches only a missing one; an empty string is still an area and differs from it.
bool sameArea(const std::optional<QString> &area, const std::optional<QString> &wanted)
{
    if (!area || !wanted)
        return !area && !wanted;
    return canonical(*area) == canonical(*wanted);
}

// Code point order; UTF-16 order differs from it only where surrogates meet
// U+E000…U+FFFF.
int codePointRank(char16_t unit)
{
    // Swaps the two ranges: U+E000 to U+FFFF move down to 0xD800 to 0xF7FF, and surrogates move up
    // to 0xF800 to 0xFFFF. So 0xFFFD ranks as 0xF7FD, below the surrogate 0xD83D, which ranks as
    // 0xF83D.
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

// The first differing unit decides. When one text is the start of the other, the shorter comes
// first: "Plan" before "Plan B".
bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return codePointRank(a[i].unicode()) < codePointRank(b[i].unicode());
    }
    return a.size() < b.size();
}

// Pages without a number sort after the numbered ones and tie with each other, which leaves their
// order to the title.
int numberOrLast(const PageSummary &page)
{
    return page.number.value_or(std::numeric_limits<int>::max());
}

} // namespace

QList<Product> AppState::products() const
{
    return m_store ? m_store->products() : QList<Product>{};
}

std::optional<Product> AppState::selectedProduct() const
{
    return productInStore(m_selectedProductID);
}

int AppState::pendingCount() const
{
    return m_store ? m_store->pendingCount() : 0;
}

// Holds one entry only: going from product A to B and back to A builds the list three times, even
// at an unchanged revision. Without a store or a selection the answer is empty and the entry is
// left alone.
QList<PageSummary> AppState::pages() const
{
    if (!m_store || !m_selectedProductID)
        return {};
    const QUuid product = *m_selectedProductID;
    const quint64 revision = m_store->pagesRevision();
    if (m_pagesCache && m_pagesCache->revision == revision && m_pagesCache->productID == product)
        return m_pagesCache->pages;
    QList<PageSummary> result;
    for (const LocalPage &page : m_store->pages()) {
        if (page.productID == product)
            result.append(page.summary());
    }
    m_pagesCache = PagesCache{.revision = revision, .productID = product, .pages = result};
    return result;
}

QList<PageNode> AppState::tree() const
{
    return PageNode::tree(pages());
}

// Covers the pages of every product in the store, so it cannot use the list kept by pages().
QList<PageSummary> AppState::allPages() const
{
    QList<PageSummary> result;
    if (!m_store)
        return result;
    result.reserve(m_store->pages().size());
    for (const LocalPage &page : m_store->pages())
        result.append(page.summary());
    return result;
}

QStringList AppState::areas() const
{
    // Starting with the two reserved names already seen is what keeps them out of the result.
    QSet<QString> seen{canonical(researchArea), canonical(sketchArea)};
    QStringList result;
    for (const PageSummary &page : pages()) {
        if (!page.area)
            continue;
        const QString name = canonical(*page.area);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        // The spelling stored on the page is listed, not the normalized one; of several equivalent
        // spellings the first met stays.
        result.append(*page.area);
    }
    std::stable_sort(result.begin(), result.end(), Text::localizedStandardLess);
    return result;
}

// No area given means the pages that have none. Changelog pages and ideas are left out whatever
// their area.
QList<PageSummary> AppState::areaPages(const std::optional<QString> &area) const
{
    struct Keyed
    {
        PageSummary page;
        // Normalized once per page, so the sort does not repeat it at every comparison.
        QString title;
    };
    QList<Keyed> keyed;
    for (const PageSummary &page : pages()) {
        if (sameArea(page.area, area) && page.kind != PageKind::changelog && !page.status.isIdea())
            keyed.append({page, canonical(page.title)});
    }
    // Kind decides first, then number, then title. Within a kind, pages numbered 2 and 10 come in
    // that order, followed by those without a number by title. Pages equal in all three keep the
    // order of pages(), which is not a defined one.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.page.kind.sortOrder() != b.page.kind.sortOrder())
            return a.page.kind.sortOrder() < b.page.kind.sortOrder();
        if (numberOrLast(a.page) != numberOrLast(b.page))
            return numberOrLast(a.page) < numberOrLast(b.page);
        return codePointLess(a.title, b.title);
    });
    QList<PageSummary> result;
    result.reserve(keyed.size());
    // The sorted entries are not read again, so their pages can be moved out.
    for (Keyed &entry : keyed)
        result.append(std::move(entry.page));
    return result;
}

QList<PageSummary> AppState::ideas() const
{
    QList<PageSummary> result;
    for (const PageSummary &page : pages()) {
        if (page.kind == PageKind::spec && page.status.isIdea())
            result.append(page);
    }
    // The most recently edited idea comes first.
    std::stable_sort(result.begin(), result.end(),
                     [](const PageSummary &a, const PageSummary &b) { return a.editedAt > b.editedAt; });
    return result;
}

QList<PageSummary> AppState::versions() const
{
    QList<PageSummary> result;
    for (const PageSummary &page : pages()) {
        if (page.kind == PageKind::changelog)
            result.append(page);
    }
    // Greatest title first. The comparison must be strict: equal titles have to answer false both
    // ways, or the sort's requirements are broken.
    std::stable_sort(result.begin(), result.end(), [](const PageSummary &a, const PageSummary &b) {
        return Text::localizedStandardCompare(a.title, b.title) > 0;
    });
    return result;
}

// Takes the first published entry in the order of versions(), so with several published it is the
// one with the greatest title; unpublished ones above it are passed over.
std::optional<QUuid> AppState::liveVersionID() const
{
    for (const PageSummary &version : versions()) {
        if (version.status == PageStatus::published)
            return version.id;
    }
    return std::nullopt;
}

// An open page covers the screen, so no kind is given then, even though the screen underneath is
// still set.
std::optional<PageKind> AppState::screenKind() const
{
    if (m_selectedPageID)
        return std::nullopt;
    return m_screen.payloadKind();
}

} // namespace tavorn
