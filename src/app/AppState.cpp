/*
 * Holds the state that the feature states share: the client, the local store, the selected product
 * and page, the phase and the flushers of open editors. The feature states are built with a
 * reference back to this object. setStore() swaps the store and passes its signals on, so
 * listeners connect here once and need not follow the swap. updatePhase() derives the phase from
 * the store's contents and replaces or clears a selection the store no longer holds. Flushers are
 * registered by page id, and flushAll() runs them one after the other.
 */
#include "app/AppState.h"

#include "agents/MCPAccess.h"
#include "ai/AIState.h"
#include "app/LoginState.h"
#include "app/SheetRequests.h"
#include "design/DesignState.h"
#include "editor/PageImages.h"
#include "github/GitHubFeature.h"
#include "home/VisitsState.h"
#include "pages/PageTemplates.h"
#include "pages/PageVersions.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "platform/NetworkError.h"
#include "platform/UserDefaults.h"
#include "pm/PMState.h"
#include "research/ResearchState.h"
#include "services/connections/ConnectionsState.h"
#include "services/metrics/MetricsState.h"
#include "services/production/ProductionState.h"
#include "sketches/SketchesState.h"
#include "start/ProjectState.h"
#include "start/WelcomeState.h"
#include "tasks/TasksState.h"
#include "workshop/WorkshopState.h"

#include <QDesktopServices>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

const QString AppState::researchArea = u"Research"_s;
const QString AppState::sketchArea = u"Bocetos"_s;

// The feature states receive this object while it is still being built, so their constructors may
// keep the reference but must not count on members initialised later. That order is the one of the
// declarations in the class, not of this list.
AppState::AppState(std::unique_ptr<SupabaseClient> client, Clock &clock, UserDefaults &defaults, Keychain &keychain,
                   QObject *parent)
    : QObject(parent),
      m_client(std::move(client)),
      m_clock(clock),
      m_defaults(defaults),
      m_keychain(keychain),
      m_sheets(new SheetRequests(this)),
      m_ai(new AIState(*this)),
      m_pm(new PMState(*this)),
      m_tasks(new TasksState(*this)),
      m_project(new ProjectState(*this)),
      m_workshop(new WorkshopState(*this)),
      m_connections(new ConnectionsState(*this)),
      m_github(new GitHubFeature(*this)),
      m_production(new ProductionState(*this)),
      m_metrics(new MetricsState(*this)),
      m_design(new DesignState(*this)),
      m_visits(new VisitsState(*this)),
      m_research(new ResearchState(*this)),
      m_sketches(new SketchesState(*this)),
      m_welcome(new WelcomeState(*this)),
      m_login(std::make_unique<LoginState>(*this)),
      m_pageTemplates(std::make_unique<PageTemplates>(*this)),
      m_pageVersions(std::make_unique<PageVersions>(*this)),
      m_pageImages(std::make_unique<PageImages>(*this)),
      m_mcp(std::make_unique<MCPAccess>(*this))
{
    // A refusal outside a sync pass (a version, product or token call) ends
    // the session as a pass would; queued, so the refused call ends first.
    if (m_client) {
        connect(
            m_client.get(), &SupabaseClient::sessionRejected, this,
            [this] {
                // The pointer goes in as a parameter because a coroutine copies its parameters
                // into its own frame, while captures would vanish with this temporary lambda at
                // the first suspension.
                [](QPointer<AppState> self) -> QCoro::Task<void> {
                    if (self)
                        co_await self->endRejectedSession();
                }(this);
            },
            Qt::QueuedConnection);
    }
}

AppState::~AppState() = default;

void AppState::setSelectedProductID(const std::optional<QUuid> &productID)
{
    if (m_selectedProductID == productID)
        return;
    m_selectedProductID = productID;
    // The scope ends before the signal goes out, so listeners reacting to the new product find the
    // old scope already ended.
    m_productScope.end();
    Q_EMIT selectedProductIDChanged();
}

AppState::URLOpener AppState::systemURLOpener()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

std::unique_ptr<SupabaseClient> AppState::mainClient()
{
    return SupabaseClient::create(Configuration::main());
}

bool AppState::isOffline(const std::exception &error)
{
    // The qualification is needed: a plain isOffline here would name this member function itself
    // and recurse without end.
    return tavorn::isOffline(error);
}

void AppState::setStore(std::unique_ptr<LocalStore> store)
{
    // Two owning pointers are equal here only when both are null, so this skips clearing a store
    // that is already absent.
    if (store == m_store)
        return;
    m_store = std::move(store);
    // Cleared before the signals below, so their listeners are not given pages cached from the old
    // store.
    m_pagesCache.reset();
    if (m_store) {
        connect(m_store.get(), &LocalStore::productsChanged, this, &AppState::storeProductsChanged);
        connect(m_store.get(), &LocalStore::pageListChanged, this, &AppState::storePageListChanged);
        connect(m_store.get(), &LocalStore::pagesChanged, this, &AppState::storePagesChanged);
        connect(m_store.get(), &LocalStore::pendingDeletesChanged, this, &AppState::storePendingDeletesChanged);
        connect(m_store.get(), &LocalStore::templatesChanged, this, &AppState::storeTemplatesChanged);
        connect(m_store.get(), &LocalStore::unsavedPagesChanged, this, &AppState::storeUnsavedPagesChanged);
    }
    // All of these go out even for a null store, because everything read through this object may
    // have changed at once. The old store's connections ended when it was destroyed above.
    Q_EMIT storeChanged();
    Q_EMIT storeProductsChanged();
    Q_EMIT storePageListChanged();
    Q_EMIT storePagesChanged();
    Q_EMIT storePendingDeletesChanged();
    Q_EMIT storeTemplatesChanged();
    Q_EMIT storeUnsavedPagesChanged();
}

void AppState::noteRemoteChange(const QUuid &pageID)
{
    // A count rather than a flag: a second change to the same page still alters the value.
    m_remoteChanges[pageID] += 1;
    Q_EMIT remoteChangesChanged();
}

void AppState::updatePhase()
{
    if (!m_store)
        return;
    const QList<Product> &products = m_store->products();
    if (products.isEmpty()) {
        // An empty list means a product is needed only once a download has happened; before that
        // the products may simply not have arrived.
        setPhase(m_hasDownloaded ? Phase::needsProduct : Phase::loading);
        return;
    }
    // Covers both no selection and a product that has left the store. It must come before the page
    // check, which dereferences the selected id: with product A selected and only B left, B is
    // selected and an open page of A is then closed.
    if (!productInStore(m_selectedProductID))
        setSelectedProductID(products.first().id);
    if (m_selectedPageID) {
        const LocalPage *open = nullptr;
        const auto it = m_store->pages().constFind(*m_selectedPageID);
        if (it != m_store->pages().constEnd())
            open = &*it;
        if (!open || open->productID != *m_selectedProductID)
            setSelectedPageID(std::nullopt);
    }
    setPhase(Phase::ready);
}

void AppState::scheduleSync(std::chrono::milliseconds delay)
{
    // One timer, made on the first call, serves the later ones, so its timeout is connected just
    // once.
    if (!m_scheduledSync) {
        m_scheduledSync = m_clock.createTimer();
        connect(m_scheduledSync.get(), &ClockTimer::timeout, this, [this] {
            // The pass reports through the sync status; what escapes goes to the log.
            startDetached(this, sync(), logFailure(u"la sincronización programada ha fallado"_s));
        });
    }
    m_scheduledSync->start(delay);
    Q_EMIT syncScheduled(delay);
}

// A page has one flusher at a time: registering again under the same id replaces the earlier one.
void AppState::registerFlusher(const QUuid &pageID, Flusher flusher)
{
    m_flushers.insert(pageID, std::move(flusher));
}

void AppState::unregisterFlusher(const QUuid &pageID)
{
    m_flushers.remove(pageID);
}

QCoro::Task<void> AppState::flushAll()
{
    // The editors open when it starts, in turn. One that closes meanwhile is
    // skipped: its flusher may point at a view that is gone.
    const QList<QUuid> pages = m_flushers.keys();
    QPointer<AppState> self(this);
    for (const QUuid &pageID : pages) {
        const auto it = m_flushers.constFind(pageID);
        if (it == m_flushers.constEnd())
            continue;
        const Flusher flush = *it; // survives the editor unregistering itself
        co_await flush();
        // This object may be destroyed while a flusher is awaited, and the next round would then
        // read m_flushers after its end.
        if (!self)
            co_return;
    }
}

// Gives a copy of the product, and nothing alike for a missing store, an absent id or an unknown
// product, so updatePhase() can treat the last two as one case.
std::optional<Product> AppState::productInStore(const std::optional<QUuid> &productID) const
{
    if (!m_store || !productID)
        return std::nullopt;
    for (const Product &product : m_store->products()) {
        if (product.id == *productID)
            return product;
    }
    return std::nullopt;
}

} // namespace tavorn
