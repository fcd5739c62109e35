#include "app/AppState.h"

#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "backend/SupabaseError.h"
#include "design/DesignState.h"
#include "github/GitHubFeature.h"
#include "home/VisitsState.h"
#include "services/connections/ConnectionsState.h"
#include "services/metrics/MetricsState.h"
#include "services/production/ProductionState.h"
#include "start/ProjectState.h"
#include "start/WelcomeState.h"
#include "tasks/TasksState.h"
#include "workshop/WorkshopState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

void AppState::decidePhase()
{
    if (m_phaseDecided)
        return;
    m_phaseDecided = true;
    Q_EMIT phaseWasDecided();
}

QCoro::Task<void> AppState::start()
{
    if (!client()) {
        sheets().setErrorMessage(SupabaseError::notConfigured().message());
        setPhase(Phase::signedOut);
        decidePhase();
        co_return;
    }
    const std::optional<Session> session = client()->session();
    if (!session) {
        setPhase(Phase::signedOut);
        decidePhase();
        co_return;
    }
    setEmail(session->email);

    welcome().showOnceFor(session->userID);

    connections().loadGitHub();
    connections().loadVercel();
    connections().loadServiceAccounts();
    ai().loadAnthropicKey();
    connections().loadFigma();

    if (!m_store) {
        setStore(std::make_unique<LocalStore>(session->userID));
        setHasDownloaded(false);
    }
    updatePhase();
    decidePhase();
    startSyncTriggers();
    co_await sync();
}

QCoro::Task<void> AppState::signOut(bool force)
{
    co_await endSession(force, true);
}

QCoro::Task<void> AppState::endSession(bool force, bool eraseLocalCopy)
{
    QPointer<AppState> self(this);
    welcome().setWelcomeShownThisRun(false);
    co_await flushAll();
    if (!self)
        co_return;
    if (!force && m_store && m_store->pendingCount() > 0) {
        co_await sync();
        if (!self)
            co_return;
        if (m_store && m_store->pendingCount() > 0) {
            sheets().setConfirmSignOut(true);
            co_return;
        }
    }
    stopSyncTriggers();
    endSessionFlows();

    // The open store knows whose copy it is, also once the session is gone.
    std::optional<QUuid> userID;
    if (m_store)
        userID = m_store->userID();
    if (SupabaseClient *backend = client()) {
        if (!userID && backend->session())
            userID = backend->session()->userID;
        // A rejected session can no longer revoke; its token then waits in
        // the keychain for that user's next sign-out.
        if (eraseLocalCopy) {
            co_await ai().revokePMToken();
            if (!self)
                co_return;
        }
        co_await backend->signOut();
        if (!self)
            co_return;
    }
    if (userID && eraseLocalCopy) {
        // Nothing may write into the folder once it is gone.
        if (m_store && m_store->folder() == LocalStore::folderFor(*userID))
            setStore(nullptr);
        LocalStore::erase(*userID);
    }

    connections().disconnectGitHub();
    connections().disconnectVercel();
    connections().disconnectExpo();
    connections().disconnectSupabase();
    connections().disconnectAppStore();
    connections().disconnectPlay();
    connections().disconnectFigma();
    ai().forgetAnthropicKey();
    metrics().forget();

    github().forgetSession();
    design().forgetForNewAccount();
    production().forgetSession();
    project().forget();
    tasks().forget();
    visits().forgetSession();
    setStore(nullptr);
    m_flushers.clear();
    setSelectedProductID(std::nullopt);
    setSelectedPageID(std::nullopt);
    setSyncStatus(SyncStatus::idle());
    setPhase(Phase::signedOut);
}

void AppState::endSessionFlows()
{
    // Before the sign-out's own requests: an answer that comes in meanwhile
    // finds its flow's scope ended and writes nothing.
    m_sessionScope.end();
    m_productScope.end();
    workshop().stopBuild();
    workshop().stopWorkshop();
    // Nobody who signs in next sees this person's job.
    ai().dropPMJob(ai().pmJobGeneration());
}

QCoro::Task<void> AppState::endRejectedSession()
{
    // Already ending, already signed out, or signed in anew meanwhile.
    if (m_endingRejectedSession || phase() == Phase::signedOut || !client() || client()->session())
        co_return;
    QPointer<AppState> self(this);
    m_endingRejectedSession = true;
    sheets().setErrorMessage(SupabaseError::notSignedIn().message());
    // The user's unsent edits stay on disk: signing in again as the same
    // user sends them.
    co_await endSession(true, false);
    if (self)
        self->m_endingRejectedSession = false;
}

} // namespace tavorn
