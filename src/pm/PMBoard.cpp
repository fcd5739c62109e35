// Insights on the board: the carousel and the board's inbox share the open
// insights, and an insight dropped on a phase becomes work there.
#include "pm/PMState.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "platform/Text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

// An insight whose id is in the board set is skipped, so it never shows in both places. With
// insights A, B and C and B on the board, the result is A, C in that order.
QList<PMInsight> PMState::carouselInsights() const
{
    QList<PMInsight> carousel;
    for (const PMInsight &insight : m_pmInsights) {
        if (!m_boardInsightIDs.contains(insight.id))
            carousel.append(insight);
    }
    return carousel;
}

void PMState::sendToBoard(const QUuid &id)
{
    // The change is made on a copy and handed over whole. As a set, it stays the same when an
    // insight is sent twice.
    QSet<QUuid> board = boardInsightIDs();
    board.insert(id);
    setBoardInsightIDs(board);
    saveBoardInsights();
}

void PMState::acceptInsight(const QUuid &insightID, PageStatus status)
{
    const auto found = std::ranges::find_if(pmInsights(), [&](const PMInsight &each) { return each.id == insightID; });
    if (found == pmInsights().end())
        return;
    // Copied out of the list, so the steps below do not depend on the list staying unchanged.
    const PMInsight insight = *found;
    const QList<PageSummary> pages = m_state.pages();
    const auto page = insight.pageID
        ? std::ranges::find_if(pages, [&](const PageSummary &each) { return each.id == *insight.pageID; })
        : pages.end();
    // Only a spec changes phase itself. An insight without a page, with a page not in the list or
    // with one of another kind gets a new spec.
    if (page != pages.end() && page->kind == PageKind::spec) {
        m_state.setStatus(status, page->id);
    } else if (const auto productID = m_state.selectedProductID(); m_state.store() && productID) {
        // The new spec goes after the last top-level page: positions 1 and 2.5 give 3.5, and no
        // such page gives 1.
        std::optional<double> highest;
        for (const PageSummary &each : pages) {
            if (!each.parentID)
                highest = std::max(highest.value_or(each.position), each.position);
        }
        LocalPage spec = LocalPage::newIn(*productID, std::nullopt, PageKind::spec, highest ? *highest + 1 : 1, status,
                                          QUuid::createUuid(), m_state.clock().now());
        spec.title = Text::leftGraphemes(insight.displayTitle(), insightSpecTitleLength);
        spec.content = u"## Por qué\n\n"_s + insight.reason + u"\n"_s;
        m_state.store()->put(spec);
        m_state.scheduleSync();
    }
    startDetached(this, setInsightStatus(insightID, u"done"_s), logFailure(u"cerrar un aviso"_s));
}

} // namespace tavorn
