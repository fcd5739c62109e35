/*
 * Finds a page in the state's list by id and reads a page's local text, each independently of the
 * other.
 */
#include "workshop/WorkshopPage.h"

#include "app/AppState.h"

using namespace Qt::StringLiterals;

namespace tavorn::WorkshopPage {

std::optional<PageSummary> find(const AppState &state, const QUuid &specID)
{
    // Held in a local because the iterator below points into it.
    const QList<PageSummary> pages = state.pages();
    const auto page = std::ranges::find(pages, specID, &PageSummary::id);
    if (page == pages.end())
        return std::nullopt;
    return *page;
}

QString content(const AppState &state, const QUuid &pageID)
{
    const std::optional<LocalPage> page = state.localPage(pageID);
    return page ? page->content : QString();
}

} // namespace tavorn::WorkshopPage
