/*
 * Sorts its own by-value copy with a stable sort, so the list passed in stays untouched.
 */
#include "pages/PageListSection.h"

#include <algorithm>

namespace tavorn {

QList<PageSummary> newestEditFirst(QList<PageSummary> pages)
{
    std::stable_sort(pages.begin(), pages.end(),
                     [](const PageSummary &a, const PageSummary &b) { return a.editedAt > b.editedAt; });
    return pages;
}

} // namespace tavorn
