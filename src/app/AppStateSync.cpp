#include "app/AppState.h"

#include "backend/SupabaseError.h"
#include "backend/SyncEngine.h"
#include "github/GitHubFeature.h"
#include "platform/Completion.h"
#include "platform/DetachedTask.h"
#include "platform/NetworkError.h"

#include <QPointer>
#include <QScopeGuard>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

enum class Ending { done, abandoned, rejectedSession, offline, failed };

Ending endingOf(const std::exception_ptr &error, QString &message)
{
    if (!error)
        return Ending::done;
    try {
        std::rethrow_exception(error);
    } catch (const SyncAbandoned &) {
        return Ending::abandoned;
    } catch (const SupabaseError &refusal) {
        message = refusal.message();
        return refusal.kind() == SupabaseError::Case::notSignedIn ? Ending::rejectedSession : Ending::failed;
    } catch (const NetworkError &failure) {
        message = failure.message();
        return isOffline(failure) ? Ending::offline : Ending::failed;
    } catch (const Error &failure) {
        message = failure.message();
    } catch (const std::exception &failure) {
        message = QString::fromUtf8(failure.what());
    } catch (...) { }
    if (message.isEmpty())
        message = u"No se pudo sincronizar."_s;
    return Ending::failed;
}

bool canSync(const AppState &state)
{
    return state.client() && state.client()->session() && state.store();
}

QCoro::Task<void> syncIfAlive(QPointer<AppState> state)
{
    if (state)
        co_await state->sync();
}

} // namespace

QCoro::Task<void> AppState::sync()
{
    ++m_syncRequestCount;
    if (!canSync(*this))
        co_return;
    if (m_syncTask && m_syncTask->isRunning()) {
        // The running pass may have read the store before this caller's
        // changes: wait for the further pass that every call made during it
        // shares.
        m_syncAgain = true;
        const std::shared_ptr<Completion> further = m_furtherSyncEnded;
        if (further && !further->isDone())
            co_await qCoro(further.get(), &Completion::finished);
        co_return;
    }
    QPointer<AppState> self(this);
    // The callers waiting for the pass that just ended, for the one running
    // and for the one after it. Whichever way this ends, all are let go.
    std::shared_ptr<Completion> ended, waiting, further;
    const auto release = qScopeGuard([&] {
        for (const std::shared_ptr<Completion> *callers : {&ended, &waiting, &further}) {
            if (*callers)
                (*callers)->finish();
        }
    });
    for (;;) {
        further = std::make_shared<Completion>();
        m_furtherSyncEnded = further;
        const SharedTask<void> pass = SharedTask<void>::start(runSync());
        setSyncTask(pass);
        // Let go only now that the next pass runs: a caller that syncs again
        // at once joins it rather than starting a second pass beside it.
        if (ended)
            std::exchange(ended, nullptr)->finish();
        co_await pass.join();
        if (!self)
            co_return;
        setSyncTask(std::nullopt);
        m_furtherSyncEnded.reset();
        if (!std::exchange(m_syncAgain, false) || !canSync(*this))
            co_return;
        ended = std::exchange(waiting, std::exchange(further, nullptr));
    }
}

QCoro::Task<void> AppState::runSync()
{
    if (!client() || !m_store)
        co_return;
    QPointer<AppState> self(this);
    // A pass belongs to the session it started in: once that ends, what it
    // still hears is written nowhere, neither in the store nor in the status.
    const CancellationToken session = m_sessionScope.token();
    const LocalStore *startedWith = m_store.get();
    co_await flushAll();
    if (!self || session.isCancelled() || !client() || m_store.get() != startedWith)
        co_return;
    setSyncStatus(SyncStatus::syncing());

    SyncEngine::Hooks hooks;
    hooks.remoteChange = [this](const QUuid &pageID) { noteRemoteChange(pageID); };
    hooks.downloaded = [this] {
        setHasDownloaded(true);
        // Not awaited: it reports inside the GitHub part.
        startDetached(this, github().checkGitHub(false), logFailure(u"la comprobación de GitHub ha fallado"_s));
    };
    std::exception_ptr failure;
    try {
        SyncEngine engine(*client(), *m_store, m_clock, std::move(hooks), session);
        co_await engine.run();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || session.isCancelled())
        co_return;

    QString message;
    switch (endingOf(failure, message)) {
    case Ending::done:
        setSyncStatus(SyncStatus::idle());
        break;
    case Ending::abandoned:
        co_return;
    case Ending::rejectedSession:
        co_await endRejectedSession();
        co_return;
    case Ending::offline:
        setSyncStatus(SyncStatus::offline());
        break;
    case Ending::failed:
        setSyncStatus(SyncStatus::failed(message));
        break;
    }
    updatePhase();
}

QCoro::Task<void> AppState::syncBeforeQuit()
{
    if (pendingCount() == 0)
        co_return;
    // The pass is not cancelled: it may still run when the application ends.
    const SharedTask<void> pass = SharedTask<void>::start(sync());
    Clock &clock = m_clock;
    for (int i = 0; i < 30 && pass.isRunning(); ++i)
        co_await clock.sleep(std::chrono::milliseconds(100));
}

void AppState::startSyncTriggers()
{
    if (m_monitoring)
        return;
    QPointer<AppState> self(this);
    m_monitoring = std::make_unique<SyncTriggers>([self] { return syncIfAlive(self); }, m_networkMonitorFactory(),
                                                  *m_activation, m_clock);
}

void AppState::stopSyncTriggers()
{
    if (m_monitoring) {
        m_monitoring->stop();
        m_monitoring.reset();
    }
    if (m_scheduledSync)
        m_scheduledSync->stop();
}

} // namespace tavorn
