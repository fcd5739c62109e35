/*
 * Builds the sidebar's two-level tree from a flat list of pages. It sorts a copy by position,
 * groups the child pages by parent, then walks the top-level pages and gives each its group.
 */
#include "model/PageNode.h"

#include <QHash>

#include <algorithm>

namespace tavorn {

QList<PageNode> PageNode::tree(const QList<PageSummary> &pages)
{
    QList<PageSummary> sorted = pages;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PageSummary &a, const PageSummary &b) { return a.position < b.position; });

    // Filled in sorted order, so each group is already ordered. Groups whose parent is itself a
    // child, or isn't in the list, are never taken out, which keeps those pages from the result.
    QHash<QUuid, QList<PageNode>> childrenByParent;
    for (const PageSummary &page : std::as_const(sorted)) {
        if (page.parentID)
            childrenByParent[*page.parentID].append(PageNode{page, std::nullopt});
    }

    QList<PageNode> roots;
    for (const PageSummary &page : std::as_const(sorted)) {
        if (page.parentID)
            continue;
        PageNode node{page, std::nullopt};
        if (auto children = childrenByParent.take(page.id); !children.isEmpty())
            node.children = std::move(children);
        roots.append(std::move(node));
    }
    return roots;
}

} // namespace tavorn
