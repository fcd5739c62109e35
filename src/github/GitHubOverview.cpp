// The overview page of GitHubFeature: written once per product and
// repository, never over a page the maker has or has just deleted.
#include "github/GitHubFeature.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "github/OverviewMarkdown.h"
#include "github/ReleaseText.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A read whose failure counts as an empty answer.
template <typename T> QCoro::Task<T> orEmpty(QCoro::Task<T> read)
{
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &) {
        co_return T{};
    }
}

bool written(const LocalStore &store, const QUuid &id)
{
    return store.pages().contains(id) || store.pendingDeletes().contains(id);
}

} // namespace

std::optional<PageSummary> GitHubFeature::overviewPage() const
{
    const std::optional<QUuid> selected = m_state.selectedProductID();
    if (!selected)
        return std::nullopt;
    return overviewPage(*selected);
}

std::optional<PageSummary> GitHubFeature::overviewPage(const QUuid &productID) const
{
    LocalStore *store = m_state.store();
    if (!store)
        return std::nullopt;
    for (const Product &product : store->products()) {
        if (product.id == productID && product.githubRepo) {
            const auto page = store->pages().constFind(ReleaseText::overviewID(product.id, *product.githubRepo));
            if (page != store->pages().cend())
                return page->summary();
        }
    }
    // Without the written one, a guide the maker or an AI titled so: the
    // first in the sidebar's order.
    const LocalPage *first = nullptr;
    for (const LocalPage &page : store->pages()) {
        if (page.productID != productID || page.kind != PageKind::doc || page.title != OverviewMarkdown::title)
            continue;
        if (!first || std::pair(page.position, page.id.toString()) < std::pair(first->position, first->id.toString()))
            first = &page;
    }
    if (!first)
        return std::nullopt;
    return first->summary();
}

QCoro::Task<std::optional<QUuid>> GitHubFeature::writeOverview(QUuid productID)
{
    QPointer self(this);
    if (!m_state.store())
        co_return std::nullopt;
    std::optional<QString> repo;
    for (const Product &product : m_state.store()->products()) {
        if (product.id == productID)
            repo = product.githubRepo;
    }
    if (!repo)
        co_return std::nullopt;
    const QUuid pageID = ReleaseText::overviewID(productID, *repo);
    if (written(*m_state.store(), pageID))
        co_return std::nullopt;

    const GitHubClient gitHub = client();
    // The page is this session's: once signed out, the store may be another
    // person's.
    const CancellationToken session = m_state.sessionScope();
    OverviewMarkdown::Inputs inputs;
    try {
        inputs.info = co_await gitHub.repo(*repo);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    // The five reads run side by side: tasks start when called.
    auto languages = orEmpty(gitHub.languages(*repo));
    auto readme = orEmpty(gitHub.readme(*repo));
    auto merged = orEmpty(gitHub.mergedPulls(*repo));
    auto open = orEmpty(gitHub.openPulls(*repo));
    auto releases = orEmpty(gitHub.releases(*repo));
    inputs.languages = co_await std::move(languages);
    inputs.readme = co_await std::move(readme);
    inputs.merged = co_await std::move(merged);
    inputs.open = co_await std::move(open);
    inputs.releases = co_await std::move(releases);
    if (!self || session.isCancelled())
        co_return std::nullopt;

    // A sync may have brought the page, or the maker deleted it, meanwhile.
    LocalStore *store = m_state.store();
    if (!store || written(*store, pageID))
        co_return std::nullopt;
    const QDateTime now = m_state.clock().now();
    const QString content = OverviewMarkdown::markdown(inputs, now.toLocalTime().date());
    std::optional<double> lowest;
    for (const LocalPage &page : store->pages()) {
        if (page.productID == productID && !page.parentID)
            lowest = std::min(lowest.value_or(page.position), page.position);
    }
    LocalPage page = LocalPage::newIn(productID, std::nullopt, PageKind::doc, lowest ? *lowest - 1 : 0,
                                      PageStatus::draft, pageID, now);
    page.title = OverviewMarkdown::title;
    page.content = content;
    store->put(page);
    m_state.scheduleSync();
    co_return pageID;
}

} // namespace tavorn
