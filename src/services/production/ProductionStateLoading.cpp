#include "services/production/ProductionState.h"

#include "app/AppState.h"
#include "github/GitHubError.h"
#include "github/GitHubFeature.h"
#include "platform/Error.h"
#include "services/clients/VercelClient.h"
#include "services/connections/ConnectionsState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int reuseWithToken = 120;
constexpr int reusePublic = 360;

QString readFailure(const std::exception &error)
{
    return AppState::isOffline(error) ? u"Sin conexión."_s : messageOf(error);
}

// Awaits a read started earlier; its failure is kept, not thrown, so every
// read started is awaited to its end.
template <typename T> QCoro::Task<std::optional<T>> settle(QCoro::Task<T> &task, std::exception_ptr &failure)
{
    try {
        co_return co_await task;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    co_return std::nullopt;
}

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
        m_loads.insert(productID, true);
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
    showLoading();
    co_await read(*product);
    while (self && m_loads.value(productID)) {
        m_loads.insert(productID, false);
        // Read anew: a service linked meanwhile counts.
        product = productIn(m_state, productID);
        if (product)
            co_await read(*product);
    }
    if (!self)
        co_return;
    m_loads.remove(productID);
    showLoading();
    Q_EMIT loadsEnded();
}

void ProductionState::showLoading()
{
    const std::optional<QUuid> selected = m_state.selectedProductID();
    setProductionLoading(selected && m_loads.contains(*selected));
}

QCoro::Task<void> ProductionState::read(Product product)
{
    QPointer self(this);
    const int session = m_session;
    ProductionSnapshot snapshot;
    snapshot.fetchedAt = m_state.clock().now();
    ConnectionsState &connections = m_state.connections();
    // Side by side; each is awaited in turn, and none throws.
    auto gitHub = loadGitHubState(product);
    auto vercel = loadVercelState(product);
    auto expo = connections.loadExpoState(product);
    auto supabase = connections.loadSupabaseState(product);
    auto appStore = connections.loadAppStoreState(product);
    auto play = connections.loadPlayState(product);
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
    SnapshotByProduct snapshots = m_production;
    snapshots.insert(product.id, snapshot);
    setProduction(snapshots);
    Q_EMIT productionLoaded(product, snapshot);
}

QCoro::Task<ProductionState::Read<GitHubState>> ProductionState::loadGitHubState(Product product)
{
    if (!product.githubRepo)
        co_return Read<GitHubState>();
    QPointer self(this);
    const QString repo = *product.githubRepo;
    // Without a token only public repositories read; that is no error here.
    const GitHubClient client = m_state.github().client();
    auto commitsRead = client.commits(repo);
    auto pullsRead = client.openPulls(repo);
    auto releasesRead = client.releases(repo);
    std::exception_ptr failure;
    std::optional<QList<GitHubCommit>> commits = co_await settle(commitsRead, failure);
    std::optional<QList<GitHubPull>> pulls = co_await settle(pullsRead, failure);
    std::optional<QList<GitHubRelease>> releases = co_await settle(releasesRead, failure);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            const auto *refusal = dynamic_cast<const GitHubError *>(&error);
            if (self && refusal && refusal->isUnauthorized())
                forgetRejectedGitHubToken(client);
            co_return Read<GitHubState>(std::nullopt, readFailure(error));
        }
    }
    GitHubState state;
    state.repo = repo;
    state.commits = *commits;
    state.openPulls = *pulls;
    if (!releases->isEmpty())
        state.latestRelease = releases->first();
    if (!state.commits.isEmpty()) {
        // The checks alone may fail quietly: the rest of the read stands.
        try {
            state.checks = co_await client.checks(repo, state.commits.first().sha);
        } catch (const std::exception &) { }
    }
    co_return Read<GitHubState>(state, std::nullopt);
}

void ProductionState::forgetRejectedGitHubToken(const GitHubClient &client)
{
    // A token connected while GitHub answered is not the one it refused.
    if (client.token() && m_state.connections().gitHubToken() == client.token())
        m_state.connections().disconnectGitHub();
}

QCoro::Task<ProductionState::Read<VercelState>> ProductionState::loadVercelState(Product product)
{
    if (!product.vercelProjectID)
        co_return Read<VercelState>();
    ConnectionsState &connections = m_state.connections();
    if (!connections.vercelToken())
        co_return Read<VercelState>(std::nullopt,
                                    u"Conecta tu cuenta de Vercel en este ordenador para ver los despliegues."_s);
    QPointer self(this);
    const QString token = *connections.vercelToken();
    const ServiceEndpoints &endpoints = connections.endpoints();
    const VercelClient client(token, endpoints.vercel, endpoints.allowLoopbackHttp);
    try {
        VercelState state;
        state.project = product.vercelProjectName.value_or(*product.vercelProjectID);
        state.deployments = co_await client.deployments(*product.vercelProjectID, product.vercelTeamID);
        co_return Read<VercelState>(state, std::nullopt);
    } catch (const std::exception &error) {
        const auto *refusal = dynamic_cast<const VercelError *>(&error);
        if (self && refusal && refusal->isUnauthorized() && m_state.connections().vercelToken() == token)
            m_state.connections().disconnectVercel();
        co_return Read<VercelState>(std::nullopt, readFailure(error));
    }
}

void ProductionState::forgetSession()
{
    ++m_session;
    for (bool &queued : m_loads)
        queued = false;
    setProduction({});
}

} // namespace tavorn
