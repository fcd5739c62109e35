#pragma once

#include "model/PageSummary.h"

#include <QList>

#include <optional>

namespace tavorn {

// One page of the sidebar's tree, with its direct children.
struct PageNode
{
    PageSummary page;
    // Absent (not empty) when the page has no children in the tree.
    std::optional<QList<PageNode>> children;

    QUuid id() const { return page.id; }

    bool operator==(const PageNode &) const = default;

    // Two levels: top-level pages and their direct children, each ordered
    // by position, equal positions in the order given. Deeper pages and
    // pages whose parent is not given appear nowhere.
    static QList<PageNode> tree(const QList<PageSummary> &pages);
};

} // namespace tavorn
