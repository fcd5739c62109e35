#pragma once

#include "app/AppScreen.h"
#include "app/BackgroundTask.h"
#include "app/Observed.h"
#include "app/SyncStatus.h"
#include "backend/KeychainStore.h"
#include "backend/LocalStore.h"
#include "backend/SupabaseClient.h"
#include "backend/SyncTriggers.h"
#include "model/LocalPage.h"
#include "model/PageKind.h"
#include "model/PageNode.h"
#include "model/PageStatus.h"
#include "model/PageSummary.h"
#include "model/PageTemplate.h"
#include "model/Product.h"
#include "platform/Clock.h"
#include "platform/FlowScope.h"
#include "platform/UserDefaults.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavorn {

class AIState;
class ConnectionsState;
class DesignState;
class GitHubFeature;
class LoginState;
class MCPAccess;
class MetricsState;
class PageImages;
class PageTemplates;
class PageVersions;
class PMState;
class ProductionState;
class ProjectState;
class ResearchState;
class SheetRequests;
class SketchesState;
class TasksState;
class VisitsState;
class WelcomeState;
class WorkshopState;

// The one state object of the application: the session, the local store,
// navigation, sync bookkeeping, the sheets and alerts, and one feature
// object per feature. Every member lives on the main thread. Actions are
// split by concern over AppState*.cpp.
class AppState final : public QObject
{
    Q_OBJECT
public:
    enum class Phase { loading, signedOut, needsProduct, ready };
    Q_ENUM(Phase)
    using Screen = AppScreen;
    using SyncStatus = tavorn::SyncStatus;
    using Flusher = std::function<QCoro::Task<void>()>;
    using CounterByPage = QHash<QUuid, int>;

    // The area names of research and sketch pages; never listed as areas.
    static const QString researchArea;
    static const QString sketchArea;
    // `client` is absent when the configuration lacks the backend; start-up
    // reports it.
    explicit AppState(std::unique_ptr<SupabaseClient> client = mainClient(), Clock &clock = Clock::system(),
                      UserDefaults &defaults = UserDefaults::standard(), Keychain &keychain = KeychainStore::system(),
                      QObject *parent = nullptr);
    ~AppState() override;

    // The client of this process's configuration, or nothing.
    static std::unique_ptr<SupabaseClient> mainClient();

    SupabaseClient *client() const { return m_client.get(); }
    Clock &clock() const { return m_clock; }
    UserDefaults &defaults() const { return m_defaults; }
    Keychain &keychain() const { return m_keychain; }

    // Feature objects.
    AIState &ai() const { return *m_ai; }
    PMState &pm() const { return *m_pm; }
    TasksState &tasks() const { return *m_tasks; }
    ProjectState &project() const { return *m_project; }
    WorkshopState &workshop() const { return *m_workshop; }
    ConnectionsState &connections() const { return *m_connections; }
    GitHubFeature &github() const { return *m_github; }
    ProductionState &production() const { return *m_production; }
    MetricsState &metrics() const { return *m_metrics; }
    DesignState &design() const { return *m_design; }
    VisitsState &visits() const { return *m_visits; }
    ResearchState &research() const { return *m_research; }
    SketchesState &sketches() const { return *m_sketches; }
    LoginState &login() const { return *m_login; }
    WelcomeState &welcome() const { return *m_welcome; }
    PageTemplates &pageTemplates() const { return *m_pageTemplates; }
    PageVersions &pageVersions() const { return *m_pageVersions; }
    PageImages &pageImages() const { return *m_pageImages; }
    MCPAccess &mcp() const { return *m_mcp; }

    // What the window is asked to show: sheets, alerts and the details panel.
    SheetRequests &sheets() const { return *m_sheets; }

    // --- Session and phase

    TAVORN_OBSERVED(Phase, phase, setPhase, Phase::loading);
    TAVORN_OBSERVED(QString, email, setEmail);

    // The signed-in user's cache; absent while signed out. Replacing it
    // signals storeChanged() and every store signal below once.
    LocalStore *store() const { return m_store.get(); }
    void setStore(std::unique_ptr<LocalStore> store);

    // The first download into the store opened last has finished.
    TAVORN_OBSERVED(bool, hasDownloaded, setHasDownloaded, false);

    // --- Sync

    TAVORN_OBSERVED(SyncStatus, syncStatus, setSyncStatus);
    // Raised per page whenever its text changed from outside its editor; the
    // open editor reloads on it.
    TAVORN_OBSERVED(CounterByPage, remoteChanges, setRemoteChanges);
    void noteRemoteChange(const QUuid &pageID);
    TAVORN_STORED(std::optional<SharedTask<void>>, syncTask, setSyncTask);
    TAVORN_STORED(bool, syncAgain, setSyncAgain, false);
    // The debounce of scheduleSync(), absent before the first request;
    // stopping it cancels the pending request.
    ClockTimer *scheduledSync() const { return m_scheduledSync.get(); }
    // The sync triggers while they are started.
    SyncTriggers *monitoring() const { return m_monitoring.get(); }
    void setMonitoring(std::unique_ptr<SyncTriggers> triggers) { m_monitoring = std::move(triggers); }

    // --- Selection and navigation

    const std::optional<QUuid> &selectedProductID() const { return m_selectedProductID; }
    // A change ends the product scope before anyone hears of it.
    void setSelectedProductID(const std::optional<QUuid> &productID);
    // While set, the main area shows this page's editor instead of screen().
    TAVORN_OBSERVED(std::optional<QUuid>, selectedPageID, setSelectedPageID);
    TAVORN_OBSERVED(Screen, screen, setScreen);
    // A spec whose editor is to open on its sketches tab.
    TAVORN_OBSERVED(std::optional<QUuid>, openSpecSketches, setOpenSpecSketches);
    // Kind of the last page created that was not an idea; names Ctrl+N.
    TAVORN_OBSERVED(PageKind, lastKind, setLastKind, PageKind::spec);
    TAVORN_OBSERVED(std::optional<QString>, designFrame, setDesignFrame);

    // --- Derived lists, computed afresh on every call but pages(), whose
    // summaries are kept until the store, its pages or the selected product
    // change

    QList<Product> products() const;
    std::optional<Product> selectedProduct() const;
    int pendingCount() const;
    // The selected product's pages, in no particular order.
    QList<PageSummary> pages() const;
    QList<PageNode> tree() const;
    QList<PageSummary> allPages() const;
    QStringList areas() const;
    QList<PageSummary> areaPages(const std::optional<QString> &area) const;
    QList<PageSummary> ideas() const;
    QList<PageSummary> versions() const;
    std::optional<QUuid> liveVersionID() const;
    std::optional<PageKind> screenKind() const;

    // --- Scopes of flows (see "Flows and their scopes" in the architecture)

    // Ends on sign-out: what belongs to the signed-in person.
    const CancellationToken &sessionScope() const { return m_sessionScope.token(); }
    // Ends whenever the selected product changes, and on sign-out: what
    // belongs to the product on screen.
    const CancellationToken &productScope() const { return m_productScope.token(); }

    // --- Start-up, session and phase

    // Opens the stored session (or decides it is signed out), loads the
    // service credentials, opens the user's store, sets the phase, starts the
    // sync triggers and awaits the first sync. Never throws.
    QCoro::Task<void> start();
    void updatePhase();
    // Whether start() has decided the phase since the state was created.
    bool phaseDecided() const { return m_phaseDecided; }
    // Flushes the editors; unless forced, tries a last sync and, when changes
    // are still unsent, asks through confirmSignOut() and stops. Then ends
    // the session and erases the user's copy on this machine. Never throws.
    QCoro::Task<void> signOut(bool force);

    // --- Sync

    // (Re)starts the debounce: sync() runs once `delay` after the last call.
    void scheduleSync(std::chrono::milliseconds delay = std::chrono::seconds(2));
    // One pass. Calls made while a pass runs cause exactly one further pass,
    // run by the caller that started the running one, and return when that
    // further pass has ended, so it carries their changes. Never throws; the
    // outcome is in syncStatus().
    QCoro::Task<void> sync();
    int syncRequestCount() const { return m_syncRequestCount; }
    // With changes pending, one sync waited for at most 30 × 0.1 s.
    QCoro::Task<void> syncBeforeQuit();
    void startSyncTriggers();
    // Stops the triggers and the pending debounce; a running pass goes on.
    void stopSyncTriggers();
    // Where the triggers get their network monitor and activation reports.
    using NetworkMonitorFactory = std::function<std::unique_ptr<NetworkMonitor>()>;
    void setNetworkMonitorFactory(NetworkMonitorFactory factory) { m_networkMonitorFactory = std::move(factory); }
    ActivationMonitor &activation() const { return *m_activation; }

    // --- Deep links and navigation

    // A `tavorn://` link, as text (hosts are compared as written). Links
    // arriving before start() has decided the phase wait for it.
    QCoro::Task<void> handle(QString link);
    QCoro::Task<void> open(QUuid pageID);
    void show(const Screen &screen);

    // How addresses open in the browser (the desktop's default browser).
    using URLOpener = std::function<void(const QUrl &)>;
    void setURLOpener(URLOpener opener) { m_openURL = std::move(opener); }
    // Opens an address, or a local folder in the file manager, through the
    // opener.
    void openURL(const QUrl &url) const { m_openURL(url); }

    // --- Editor flushers

    const QHash<QUuid, Flusher> &flushers() const { return m_flushers; }
    void setFlushers(QHash<QUuid, Flusher> flushers) { m_flushers = std::move(flushers); }
    void registerFlusher(const QUuid &pageID, Flusher flusher);
    void unregisterFlusher(const QUuid &pageID);
    bool hasFlusher(const QUuid &pageID) const { return m_flushers.contains(pageID); }
    // Awaits every flusher registered when it starts, one after the other.
    QCoro::Task<void> flushAll();

    // The one test for a missing connection: any transport failure but a
    // cancellation.
    static bool isOffline(const std::exception &error);

    // --- Products: changed in the backend first, then copied into the store

    QCoro::Task<void> createProduct(QString name, QString slug, QString icon);
    QCoro::Task<void> updateProduct(QUuid productID, QString name, QString icon);
    // No image removes the logo.
    QCoro::Task<void> setProductLogo(QUuid productID, std::optional<QImage> image);
    QCoro::Task<void> deleteProduct(QUuid productID);
    QCoro::Task<void> selectProduct(QUuid productID);

    // --- Pages: local first, none of these throws or talks to the backend

    // Creates a page in the selected product and opens it; gives its id, or
    // nothing when there is no store or product.
    std::optional<QUuid> createPage(PageKind kind = PageKind::doc, const std::optional<QUuid> &parentID = std::nullopt,
                                    const std::optional<PageStatus> &status = std::nullopt,
                                    const QString &content = {});
    // The same in a given product of the store (a job's own, which the user
    // may have left meanwhile): the page is opened only while that product is
    // selected.
    std::optional<QUuid> createPageIn(const QUuid &productID, PageKind kind, const std::optional<QUuid> &parentID,
                                      const std::optional<PageStatus> &status, const QString &content);
    void createPage(const PageTemplate &from, const std::optional<QUuid> &parentID = std::nullopt);
    void createIdea(const QString &title, const std::optional<QString> &area = std::nullopt);
    std::optional<LocalPage> localPage(const QUuid &pageID) const;
    // The product of that id in the store, or nothing.
    std::optional<Product> productInStore(const std::optional<QUuid> &productID) const;
    // The text of a page's level-2 section `heading` and its "- " items
    // (PageSections); empty for a page that is not there.
    QString section(const QString &heading, const QUuid &pageID) const;
    QStringList bullets(const QString &heading, const QUuid &pageID) const;
    void saveLocal(const QUuid &pageID, const std::optional<QString> &title, const std::optional<QString> &content);
    void setKind(PageKind kind, const QUuid &pageID);
    void editMetadata(const QUuid &pageID, const std::function<void(LocalPage &)> &change);
    void setStatus(PageStatus status, const QUuid &pageID);
    void setArea(const std::optional<QString> &area, const QUuid &pageID);

    // --- Areas, relations and deletion

    void renameArea(const QString &oldName, const QString &newName);
    QList<PageSummary> relatedPages(const QUuid &pageID) const;
    void relate(const QUuid &pageID, const QUuid &otherID);
    void unrelate(const QUuid &pageID, const QUuid &otherID);
    // Deletes the page with all its descendants; those that were on the
    // backend are queued for deletion there.
    void deletePage(const QUuid &pageID);
    QList<PageSummary> backlinks(const QUuid &pageID) const;

Q_SIGNALS:
    void phaseChanged();
    void emailChanged();
    void storeChanged();
    void storeProductsChanged();
    // The store's pageListChanged(): views of the page list follow this one;
    // views that show a page's text or edit time follow storePagesChanged().
    void storePageListChanged();
    void storePagesChanged();
    void storePendingDeletesChanged();
    void storeTemplatesChanged();
    void storeUnsavedPagesChanged();
    void hasDownloadedChanged();
    void syncStatusChanged();
    void remoteChangesChanged();
    void selectedProductIDChanged();
    void selectedPageIDChanged();
    void screenChanged();
    void openSpecSketchesChanged();
    void lastKindChanged();
    void designFrameChanged();
    // A sync was asked for with this delay (the debounce restarted).
    void syncScheduled(std::chrono::milliseconds delay);
    // start() has decided the phase for the first time.
    void phaseWasDecided();
    // A sign-in came back from the browser: the window comes to the front.
    void activationRequested();

private:
    static URLOpener systemURLOpener();
    QCoro::Task<void> runSync();
    // Signs out; `eraseLocalCopy` false keeps the user's store on disk.
    QCoro::Task<void> endSession(bool force, bool eraseLocalCopy);
    // Ends the session's and the product's scopes, stops the build and the
    // workshop turn (their programs terminated) and takes the visible job
    // away.
    void endSessionFlows();
    // A session the backend refused: the message, then a sign-out that keeps
    // the user's store for their next sign-in. Once, whoever notices first.
    QCoro::Task<void> endRejectedSession();
    void decidePhase();
    // What a `tavorn://<host>` link does: one row per host, in the table of
    // AppStateNavigation.cpp; null for a host without one.
    struct LinkHost;
    static const LinkHost *linkHost(QStringView host);

    // Stamps a local change of an existing page and stores it.
    void recordChange(LocalPage page);
    void putNewPage(LocalPage page);

    // The summaries pages() last gave and what they were made from.
    struct PagesCache
    {
        quint64 revision = 0;
        QUuid productID;
        QList<PageSummary> pages;
    };
    mutable std::optional<PagesCache> m_pagesCache;

    std::optional<QUuid> m_selectedProductID;
    FlowScope m_sessionScope;
    FlowScope m_productScope;

    std::unique_ptr<SupabaseClient> m_client;
    Clock &m_clock;
    UserDefaults &m_defaults;
    Keychain &m_keychain;
    std::unique_ptr<LocalStore> m_store;
    QHash<QUuid, Flusher> m_flushers;
    std::unique_ptr<ClockTimer> m_scheduledSync;
    std::unique_ptr<SyncTriggers> m_monitoring;
    int m_syncRequestCount = 0;
    // Ends with the pass that follows the running one: what the calls made
    // during the running pass wait for.
    std::shared_ptr<Completion> m_furtherSyncEnded;
    NetworkMonitorFactory m_networkMonitorFactory = &NetworkMonitor::createSystem;
    ActivationMonitor *m_activation = new ActivationMonitor(true, this);
    URLOpener m_openURL = systemURLOpener();
    bool m_phaseDecided = false;
    bool m_endingRejectedSession = false;

    SheetRequests *m_sheets;
    AIState *m_ai;
    PMState *m_pm;
    TasksState *m_tasks;
    ProjectState *m_project;
    WorkshopState *m_workshop;
    ConnectionsState *m_connections;
    GitHubFeature *m_github;
    ProductionState *m_production;
    MetricsState *m_metrics;
    DesignState *m_design;
    VisitsState *m_visits;
    ResearchState *m_research;
    SketchesState *m_sketches;
    WelcomeState *m_welcome;
    std::unique_ptr<LoginState> m_login;
    std::unique_ptr<PageTemplates> m_pageTemplates;
    std::unique_ptr<PageVersions> m_pageVersions;
    std::unique_ptr<PageImages> m_pageImages;
    std::unique_ptr<MCPAccess> m_mcp;
};

} // namespace tavorn
