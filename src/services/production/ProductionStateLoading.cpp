/*
 * Fills the stored snapshots. loadProduction() admits one load per product, read() starts the six
 * service reads side by side and stores what they give, and the GitHub and Vercel reads turn
 * failures into text to show. m_loads is the gate they share: a product's key is present while its
 * load runs, and its value says whether another read must follow. A sign-out, a product's removal
 * or the end of this object can come during an await, so read() checks for all three before it
 * stores.
 */
#include "services/production/ProductionState.h"

#include "app/AppState.h"
#include "github/GitHubFeature.h"
#include "platform/Error.h"
#include "services/clients/VercelClient.h"
#include "services/connections/ConnectionsState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// An age must stay below the limit to be reused: with 120, a snapshot 119 s old is kept and one
// 120 s old is read again.
constexpr int reuseWithToken = 120;
constexpr int reusePublic = 360;

// Gives each unreachable service the same shared text, so being offline can be told from a
// refusal, which keeps its own message.
QString readFailure(const std::exception &error)
{
    return AppState::isOffline(error) ? ProductionSnapshot::offline : messageOf(error);
}

// Awaits a read started earlier; its failure is kept, not thrown, so every
// read started is awaited to its end.
template <typename T> QCoro::Task<std::optional<T>> settle(QCoro::Task<T> &task, std::exception_ptr &failure)
{
    try {
        co_return co_await task;
    } catch (...) {
        // Only the first failure in the order of awaiting is kept, whichever request failed
        // earlier in time.
        if (!failure)
            failure = std::current_exception();
    }
    co_return std::nullopt;
}

// Searches by id instead of taking the selected product, because the selection may have moved
// while a load ran. Nothing comes back when no store is open or the product was removed.
std::optional<Product> productIn(const AppState &state, const QUuid &productID)
{
    if (!state.store())
        return std::nullopt;
    for (const Product &product : state.store()->products()) {
        if (product.id == productID)
            return product;
    }
    return std::nullopt;
}

} // namespace

int ProductionState::reuseSeconds(const Product &product) const
{
    return product.githubRepo && !m_state.connections().gitHubToken() ? reusePublic : reuseWithToken;
}

QCoro::Task<void> ProductionState::loadProduction(bool force)
{
    // Turns null if the object is destroyed during an await; no member may be touched after that.
    QPointer self(this);
    std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return;
    const QUuid productID = product->id;
    if (m_loads.contains(productID)) {
        // A forced load (a new link, the refresh button) must see the
        // services as they are now: one more read follows the running one.
        if (!force)
            co_return;
        // Several forced calls during one read set the same flag, so together they cause one
        // further read, not one each.
        m_loads.insert(productID, true);
        // loadsEnded names no product, so the end of another product's load wakes this wait too;
        // the key is looked up again each time.
        while (self && m_loads.contains(productID))
            co_await qCoro(this, &ProductionState::loadsEnded);
        co_return;
    }
    if (!force) {
        const auto stored = m_production.constFind(productID);
        if (stored != m_production.cend() && stored->fetchedAt.secsTo(m_state.clock().now()) < reuseSeconds(*product))
            co_return;
    }
    // Another product's slow read does not hold this one back.
    m_loads.insert(productID, false);
    // Must follow the insert, as the flag is worked out from m_loads.
    showLoading();
    co_await read(*product);
    // The flag is cleared before the read it asked for, so a forced call arriving during that read
    // queues one more. If the product is gone, nothing is read and the cleared flag ends the loop.
    while (self && m_loads.value(productID)) {
        m_loads.insert(productID, false);
        // Read anew: a service linked meanwhile counts.
        product = productIn(m_state, productID);
        if (product)
            co_await read(*product);
    }
    if (!self)
        co_return;
    // The key goes before the signal is sent: the forced calls woken by it look for the key and
    // would wait again if it were still there.
    m_loads.remove(productID);
    m_stops.remove(productID);
    showLoading();
    Q_EMIT loadsEnded();
}

void ProductionState::stopLoading()
{
    const std::optional<QUuid> selected = m_state.selectedProductID();
    if (!selected || !m_loads.contains(*selected))
        return;
    // Clears the queued read first, so the load ends after the cancelled one. The key itself stays
    // until loadProduction() finishes, and the loading flag with it.
    m_loads.insert(*selected, false);
    m_stops.value(*selected).cancel();
}

void ProductionState::showLoading()
{
    const std::optional<QUuid> selected = m_state.selectedProductID();
    setProductionLoading(selected && m_loads.contains(*selected));
}

// Takes the product by value, since the coroutine needs its own copy across the awaits. The signal
// at the end carries that copy, as the product was when the read began.
QCoro::Task<void> ProductionState::read(Product product)
{
    QPointer self(this);
    const int session = m_session;
    // One token for each read. stopLoading() cancels the copy kept in m_stops and this one is
    // asked at the end, so copies have to share their state.
    const CancellationToken stop;
    m_stops.insert(product.id, stop);
    ProductionSnapshot snapshot;
    snapshot.fetchedAt = m_state.clock().now();
    ConnectionsState &connections = m_state.connections();
    // Side by side; each is awaited in turn, and none throws.
    auto gitHub = loadGitHubState(product, stop);
    auto vercel = loadVercelState(product, stop);
    auto expo = connections.loadExpoState(product, stop);
    auto supabase = connections.loadSupabaseState(product, stop);
    auto appStore = connections.loadAppStoreState(product, stop);
    auto play = connections.loadPlayState(product, stop);
    // The six tasks are already running, so the order of the awaits adds no delay: the whole takes
    // about as long as the slowest service.
    std::tie(snapshot.gitHub, snapshot.gitHubError) = co_await gitHub;
    std::tie(snapshot.vercel, snapshot.vercelError) = co_await vercel;
    std::tie(snapshot.expo, snapshot.expoError) = co_await expo;
    std::tie(snapshot.supabase, snapshot.supabaseError) = co_await supabase;
    std::tie(snapshot.appStore, snapshot.appStoreError) = co_await appStore;
    std::tie(snapshot.play, snapshot.playError) = co_await play;
    // A sign-out, or the product's removal, while the services answered
    // leaves nothing behind.
    if (!self || session != m_session || !productIn(m_state, product.id))
        co_return;
    if (const auto previous = m_production.constFind(product.id); previous != m_production.cend())
        snapshot = snapshot.keepingKnown(*previous, stop.isCancelled());
    // Changes a copy and assigns it whole, because the assignment is what signals the change.
    SnapshotByProduct snapshots = m_production;
    snapshots.insert(product.id, snapshot);
    setProduction(snapshots);
    Q_EMIT productionLoaded(product, snapshot);
}

QCoro::Task<ProductionState::Read<GitHubState>> ProductionState::loadGitHubState(Product product,
                                                                                 CancellationToken stop)
{
    if (!product.githubRepo)
        co_return Read<GitHubState>();
    const QString repo = *product.githubRepo;
    // Without a token only public repositories read; that is no error here.
    const GitHubClient client
        = m_state.github().client().limited(m_state.connections().endpoints().requestTimeLimit, stop);
    auto commitsRead = client.commits(repo);
    auto pullsRead = client.openPulls(repo);
    auto releasesRead = client.releases(repo);
    std::exception_ptr failure;
    std::optional<QList<GitHubCommit>> commits = co_await settle(commitsRead, failure);
    std::optional<QList<GitHubPull>> pulls = co_await settle(pullsRead, failure);
    std::optional<QList<GitHubRelease>> releases = co_await settle(releasesRead, failure);
    // All three reads have ended here. Without a failure each optional holds a value, which is why
    // they are dereferenced below without a check; with one, the lists that did arrive are
    // dropped.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            co_return Read<GitHubState>(std::nullopt, readFailure(error));
        }
    }
    GitHubState state;
    state.repo = repo;
    state.commits = *commits;
    state.openPulls = *pulls;
    // The first entry counts as the latest, which relies on the order the client returns; the same
    // holds for the first commit, whose checks are read.
    if (!releases->isEmpty())
        state.latestRelease = releases->first();
    if (!state.commits.isEmpty()) {
        // The checks alone may fail quietly: the rest of the read stands.
        try {
            state.checks = co_await client.checks(repo, state.commits.first().sha);
        } catch (const std::exception &error) {
            // Stopped: the state read before, checks and all, stays.
            if (stop.isCancelled())
                co_return Read<GitHubState>(std::nullopt, readFailure(error));
        }
    }
    co_return Read<GitHubState>(state, std::nullopt);
}

QCoro::Task<ProductionState::Read<VercelState>> ProductionState::loadVercelState(Product product,
                                                                                 CancellationToken stop)
{
    if (!product.vercelProjectID)
        co_return Read<VercelState>();
    ConnectionsState &connections = m_state.connections();
    // The project is linked but cannot be read, so this gives a text; an empty pair would mean
    // that the product has no Vercel project.
    if (!connections.vercelToken())
        co_return Read<VercelState>(std::nullopt,
                                    u"Conecta tu cuenta de Vercel en este ordenador para ver los despliegues."_s);
    const ServiceEndpoints &endpoints = connections.endpoints();
    const VercelClient client(*connections.vercelToken(), endpoints.vercel, endpoints.allowLoopbackHttp,
                              connections.limits(stop));
    try {
        VercelState state;
        state.project = product.vercelProjectName.value_or(*product.vercelProjectID);
        state.deployments = co_await client.deployments(*product.vercelProjectID, product.vercelTeamID);
        co_return Read<VercelState>(state, std::nullopt);
    } catch (const std::exception &error) {
        // A refusal is shown; the account stays until the user changes it.
        co_return Read<VercelState>(std::nullopt, readFailure(error));
    }
}

void ProductionState::forgetSession()
{
    // A read still running compares this number with the one it started under and drops its
    // result. The keys stay in m_loads, as each load removes its own when it ends.
    ++m_session;
    for (bool &queued : m_loads)
        queued = false;
    setProduction({});
}

} // namespace tavorn
