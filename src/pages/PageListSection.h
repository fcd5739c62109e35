#pragma once

#include "model/PageKind.h"
#include "model/PageStatus.h"
#include "model/PageSummary.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// One group of a page list: its heading (the status or the kind it groups
// by, whose glyph it shows) and its pages in the order drawn.
struct PageListSection
{
    QString title;
    std::optional<PageStatus> status;
    std::optional<PageKind> kind;
    QList<PageSummary> pages;

    bool operator==(const PageListSection &) const = default;
};

// Newest edit first; pages edited at the same moment keep their order.
QList<PageSummary> newestEditFirst(QList<PageSummary> pages);

} // namespace tavorn
