/*
 * Keeps the links between pages in two hashes that mirror each other: page to targets, and target
 * to the pages linking to it. set() scans the new text, takes out the page's old entries through
 * remove() and adds the new ones, so linking() is a plain lookup. Both hashes must change
 * together, and neither keeps an empty set.
 */
#include "model/PageLinkIndex.h"

#include "model/PageLink.h"
#include "platform/Uuid.h"

namespace tavorn {

namespace {

constexpr qsizetype uuidLength = 36;

} // namespace

QSet<QUuid> PageLinkIndex::linking(const QUuid &target) const
{
    return m_linkingTo.value(target);
}

void PageLinkIndex::set(const QUuid &page, QStringView content)
{
    QSet<QUuid> targets = linksIn(content);
    const auto known = m_targetsOf.constFind(page);
    // An edit that leaves the links alone stops here, with neither hash touched.
    if (known != m_targetsOf.constEnd() && *known == targets)
        return;
    remove(page);
    for (const QUuid &target : std::as_const(targets))
        m_linkingTo[target].insert(page);
    if (!targets.isEmpty())
        m_targetsOf.insert(page, std::move(targets));
}

void PageLinkIndex::remove(const QUuid &page)
{
    const auto known = m_targetsOf.find(page);
    if (known == m_targetsOf.end())
        return;
    for (const QUuid &target : std::as_const(*known)) {
        // The lookup can't miss while the hashes mirror each other, so the result is used without
        // a check.
        const auto linking = m_linkingTo.find(target);
        linking->remove(page);
        if (linking->isEmpty())
            m_linkingTo.erase(linking);
    }
    m_targetsOf.erase(known);
}

QSet<QUuid> PageLinkIndex::linksIn(QStringView content)
{
    // A text links to a page when it holds the page's link anywhere, as
    // written: the prefix, then the id in lower case, whatever comes around.
    static const QString prefix = PageLink::url(QUuid()).chopped(uuidLength);
    QSet<QUuid> targets;
    for (qsizetype at = content.indexOf(prefix); at >= 0; at = content.indexOf(prefix, at + 1)) {
        const QStringView written = content.mid(at + prefix.size(), uuidLength);
        const std::optional<QUuid> id = Uuid::parse(written);
        // Parsing alone would also take upper-case digits; comparing with the lower-case form
        // leaves only links written as PageLink::url() writes them.
        if (id && written == Uuid::lower(*id))
            targets.insert(*id);
    }
    return targets;
}

} // namespace tavorn
