/*
 * Tries the link as a page id first, returned without checking that the state has that page, and
 * only then scans the state's pages for its code.
 */
#include "app/PageLinkTarget.h"

#include "app/AppState.h"
#include "model/PageLink.h"

namespace tavorn {

std::optional<QUuid> pageLinkTarget(const AppState &state, const QString &link)
{
    if (const std::optional<QUuid> pageID = PageLink::pageID(link))
        return pageID;
    const std::optional<QString> code = PageLink::pageCode(link);
    if (!code)
        return std::nullopt;
    for (const PageSummary &page : state.pages()) {
        if (page.code() == code)
            return page.id;
    }
    return std::nullopt;
}

} // namespace tavorn
