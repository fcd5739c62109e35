// Requested changes: filing one from a sentence, and sending one that is
// too big for a change back to research.
#include "workshop/WorkshopState.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "platform/Text.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr qsizetype titleLength = 90;

} // namespace

// Files the request as a root spec page in concept status whose content begins with changeMarker;
// openWorkshop later looks for that marker to pick the change prompt. With no store, no selected
// product or only blank text, nothing is written.
QCoro::Task<void> WorkshopState::requestChange(QString text, bool now)
{
    const std::optional<Product> product = m_state.selectedProduct();
    LocalStore *store = m_state.store();
    const QString request = Text::trimWhitespace(text);
    if (!store || !product || request.isEmpty())
        co_return;
    double position = 0;
    bool anyRoot = false;
    for (const PageSummary &page : m_state.pages()) {
        if (page.parentID)
            continue;
        // The first root replaces the starting 0, so negative positions count too. Roots at 2 and
        // 5 put the new page at 6; with no roots it gets 1.
        position = anyRoot ? std::max(position, page.position) : page.position;
        anyRoot = true;
    }
    LocalPage page = LocalPage::newIn(product->id, std::nullopt, PageKind::spec, anyRoot ? position + 1 : 1,
                                      PageStatus::concept_, std::nullopt, m_state.clock().now());
    const QString firstLine = request.split(u'\n', Qt::SkipEmptyParts).value(0, request);
    // Only the first line becomes the title, cut at 90 graphemes; the content below keeps the
    // whole request.
    page.title = Text::leftGraphemes(firstLine, titleLength);
    page.content = WorkshopState::changeMarker + u"\n\n"_s + request + u'\n';
    store->put(page);

    QPointer<WorkshopState> self(this);
    // The workshop opens only for the product still on screen.
    const CancellationToken productScope = m_state.productScope();
    co_await m_state.sync();
    if (!self || productScope.isCancelled())
        co_return;
    if (now) {
        const QList<PageSummary> pages = m_state.pages();
        // Looked up again by id, because the list may have changed during the sync. If the page is
        // not there, the request stays filed and a later sync is scheduled instead.
        const auto filed = std::ranges::find(pages, page.id, &PageSummary::id);
        if (filed != pages.end()) {
            co_await openWorkshop(*filed);
            co_return;
        }
    }
    m_state.scheduleSync();
}

QCoro::Task<bool> WorkshopState::changeToIdea(QUuid specID, bool discardConfirmed)
{
    QPointer<WorkshopState> self(this);
    if (!discardConfirmed) {
        const WorkshopUnsaved unsaved = co_await unsavedWork(specID);
        if (!self || unsaved.any())
            co_return false;
    }
    // Set before the discard suspends, so nothing of this object is touched after that await and
    // self needs no second check.
    m_state.setStatus(PageStatus::research, specID);
    co_await discardWorkshop(specID);
    co_return true;
}

} // namespace tavorn
