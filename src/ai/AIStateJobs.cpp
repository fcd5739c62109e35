// The AI job runner: one visible job at a time on the local Claude Code.
#include "ai/AIState.h"

#include "agents/MCPAccess.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "home/VisitsState.h"
#include "platform/Error.h"
#include "platform/HttpClient.h"
#include "platform/HttpTransfer.h"
#include "platform/NotificationCenter.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "pm/RepoCheckout.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString needsClaude = u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s;
const QString noBackend = u"Sin conexión con Tavorn."_s;

// Matched case-sensitively on the start of the step text, so "Escribiendo la portada" counts and
// "Leyendo" does not. runJob starts a sync on a match, so rewording these steps would stop pages
// from arriving while a job runs.
bool writesPages(const QString &step)
{
    return step.startsWith(u"Escribiendo"_s) || step.startsWith(u"Actualizando"_s);
}

} // namespace

// Only composes the path; runPMJob creates the folder when a job brings none of its own.
QString AIState::applicationFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tavorn"_s;
}

// A key alone is enough here, but not for runPMJob, which ends the job with needsClaude unless
// Claude Code is installed and signed in.
bool AIState::pmReady() const
{
    return (claudeStatus() && claudeStatus()->loggedIn) || anthropicKey().has_value();
}

// The first match wins, so the order runs from precise causes to general ones: "API Error:
// Connection error." must meet the connection words before the bare "api error" further down,
// which would blame the request instead.
QString AIState::friendly(const QString &text)
{
    const QString lower = text.toLower();
    auto containsAny = [&](std::initializer_list<QStringView> words) {
        return std::ranges::any_of(words, [&](QStringView word) { return lower.contains(word); });
    };
    if (containsAny({u"usage limit", u"rate limit", u"limit reached"}))
        return u"Tu suscripción de Claude ha llegado a su límite. Vuelvo a intentarlo cuando se renueve."_s;
    if (containsAny({u"login", u"authenticat", u"api key"}))
        return u"Claude Code ha perdido la sesión. Ábrelo en un terminal con «claude» y vuelve a entrar."_s;
    // Claude Code reports the service's refusals and lost connections as
    // "API Error: <status> <body>" or "API Error: Connection error.".
    if (containsAny({u"connection error", u"econnrefused", u"econnreset", u"enotfound", u"etimedout", u"fetch failed",
                     u"socket hang up", u"network", u"timed out"}))
        return u"No he podido llegar a Claude: revisa tu conexión a internet y vuelve a intentarlo."_s;
    // The text is already in lower case, and the single digit covers the whole 5xx range: "API
    // Error: 503" ends here, while "API Error: 400" falls through to the refusal below.
    if (containsAny({u"overloaded", u"api error: 5"}))
        return u"El servicio de Claude no responde bien ahora mismo. Vuelve a intentarlo en unos minutos."_s;
    if (lower.contains(u"api error"))
        return u"Claude no ha aceptado la petición de este trabajo. Vuelve a intentarlo; si se repite, actualiza "
               "Claude Code."_s;
    if (text.isEmpty())
        return u"Claude Code se ha parado sin explicar por qué."_s;
    // An unknown message is shown as it came, cut to its first 300 characters.
    return text.left(300);
}

// Does nothing when notifications are switched off or no notification centre is set. The click
// target comes from the job visible at this moment, not from an argument.
void AIState::notifyPM(const QString &title, const QString &body)
{
    if (!m_state.visits().notificationsEnabled() || !m_notifications)
        return;
    LocalNotification notification;
    notification.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    notification.title = title;
    notification.body = body;
    notification.userInfo = jobNotificationInfo();
    m_notifications->add(notification);
}

QVariantMap AIState::jobNotificationInfo() const
{
    // A click opens what the job was about: its page, or the screen that
    // asked for it, in the product it ran for.
    QVariantMap info;
    if (!pmJob() || !pmJob()->productID)
        return info;
    const QUuid product = *pmJob()->productID;
    info.insert(u"product"_s, Uuid::upper(product));
    // The job's own page comes first, then a page named by the screen that asked. "page:" has five
    // characters, so mid(5) leaves just the id. A job with neither page nor home screen carries
    // the product alone.
    std::optional<QUuid> page = pmJob()->pageID;
    if (!page && m_jobOrigin.screen.startsWith(u"page:"_s))
        page = Uuid::parse(m_jobOrigin.screen.mid(5));
    if (page)
        info.insert(u"page"_s, Uuid::upper(*page));
    else if (m_jobOrigin.screen == PMJobOrigin::home(product))
        info.insert(u"screen"_s, u"home"_s);
    return info;
}

// Claims the runner, or returns nothing if another job holds it. The number returned is the job's
// ticket: changePMJob, dropPMJob and releaseRunner ignore a caller whose number is no longer
// current.
std::optional<quint64> AIState::beginPMJob(const QString &title, const std::optional<QUuid> &pageID, PMJobOrigin origin)
{
    if (m_busyGeneration != 0)
        return std::nullopt;
    // Counted up before it is copied to m_busyGeneration, where 0 means that the runner is free.
    ++m_jobGeneration;
    m_jobOrigin = std::move(origin);
    m_busyGeneration = m_jobGeneration;
    m_busyJob = title;
    // Read from m_jobOrigin because origin has been moved from. The product is fixed now, so
    // selecting another one during the run does not change what the job belongs to.
    const std::optional<QUuid> productID = m_jobOrigin.productID ? m_jobOrigin.productID : m_state.selectedProductID();
    setPmJob(PMJob{title, u"Empezando…"_s, 0, true, std::nullopt, pageID, std::nullopt, productID});
    Q_EMIT busyJobChanged();
    return m_jobGeneration;
}

// Edits a copy and sets it back whole. Returns false, without calling change, once another job has
// taken the visible place, so a late result cannot overwrite its successor.
bool AIState::changePMJob(quint64 generation, const std::function<void(PMJob &)> &change)
{
    if (generation != m_jobGeneration || !pmJob())
        return false;
    PMJob job = *pmJob();
    change(job);
    setPmJob(job);
    // A job marked as ended frees the runner, but never while its program
    // still runs: a stopped one holds it until the program is gone.
    if (!job.running && !m_runningStream)
        releaseRunner(generation);
    return true;
}

// Removes the visible job under the same rules as changePMJob: an outdated number does nothing,
// and a program still running keeps the runner held.
bool AIState::dropPMJob(quint64 generation)
{
    if (generation != m_jobGeneration || !pmJob())
        return false;
    setPmJob(std::nullopt);
    if (!m_runningStream)
        releaseRunner(generation);
    return true;
}

// Shows a job without claiming the runner. The new number cuts off the previous job's updates; if
// that job's program is running, it keeps the runner until runPMJob returns.
quint64 AIState::showPMJob(const PMJob &job)
{
    // A job hidden before its run would never be told to let go.
    if (m_busyGeneration != 0 && !m_busyRuns)
        releaseRunner(m_busyGeneration);
    ++m_jobGeneration;
    // With no origin there is no retry function, so retryPMJob ignores a job shown this way.
    m_jobOrigin = {};
    PMJob shown = job;
    if (!shown.productID)
        shown.productID = m_state.selectedProductID();
    setPmJob(shown);
    return m_jobGeneration;
}

// May be called more than once for a job: the first call frees the runner and later ones find
// another number, or 0, and return. That lets changePMJob free it early and runPMJob's Release
// repeat the call.
void AIState::releaseRunner(quint64 generation)
{
    if (m_busyGeneration == 0 || m_busyGeneration != generation)
        return;
    m_busyGeneration = 0;
    m_busyJob.reset();
    m_busyRuns = false;
    if (m_jobStopGeneration == generation)
        m_jobStop.reset();
    Q_EMIT busyJobChanged();
}

void AIState::retryPMJob()
{
    const auto &job = pmJob();
    // Only a job that has ended with an error and whose origin brought a retry function can be
    // repeated.
    if (!job || job->running || !job->error || !m_jobOrigin.retry)
        return;
    // The retry begins a new job, which replaces the origin it is called from.
    const std::function<void()> retry = m_jobOrigin.retry;
    retry();
}

// Gives a job that has begun but not yet run a stop that cancelPMJob can reach. If the job has
// lost the runner, or already runs with its own stop, the token returned is not registered and
// cancelPMJob does not affect it.
CancellationToken AIState::preparingStop(quint64 generation)
{
    const CancellationToken stop;
    if (m_busyGeneration == generation && !m_busyRuns) {
        m_jobStop = stop;
        m_jobStopGeneration = generation;
    }
    return stop;
}

void AIState::cancelPMJob()
{
    stopJob(stoppedText);
}

// The first stop wins: if the idle timer has fired, a click on cancel afterwards does not replace
// its reason. The reason is stored before cancelling so that whoever reacts to the token finds it
// in place.
void AIState::stopJob(const QString &reason)
{
    if (!m_jobStop || m_jobStop->isCancelled())
        return;
    m_stopReason = reason;
    m_jobStop->cancel();
}

QString AIState::idleStopText(std::chrono::milliseconds limit)
{
    // Both casts round down: 90 seconds reads "1 minuto", 45 seconds reads "45 segundos".
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(limit).count();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    const QString span = minutes >= 1 ? (minutes == 1 ? u"1 minuto"_s : u"%1 minutos"_s.arg(minutes))
                                      : (seconds == 1 ? u"1 segundo"_s : u"%1 segundos"_s.arg(seconds));
    return u"Claude Code ha pasado %1 sin decir nada y lo he parado."_s.arg(span);
}

QCoro::Task<bool> AIState::runPM(QString title, QString prompt, std::optional<QString> folder, bool notify,
                                 bool canBuild, PMJobOrigin origin)
{
    const PMRun run = co_await runPMJob(std::move(title), std::move(prompt), std::move(folder), notify, canBuild,
                                        std::nullopt, std::nullopt, std::move(origin));
    co_return run.success;
}

// Takes a job from claim to closing sync: it claims the runner, checks Claude Code and the
// backend, lets runJob drive the program, and has endJob settle the result. A busy runner gives
// back an empty PMRun and leaves the visible job untouched.
QCoro::Task<PMRun> AIState::runPMJob(QString title, QString prompt, std::optional<QString> folder, bool notify,
                                     bool canBuild, std::optional<QUuid> pageID,
                                     std::optional<CancellationToken> cancellation, PMJobOrigin origin)
{
    const std::optional<quint64> started = beginPMJob(title, pageID, std::move(origin));
    if (!started)
        co_return PMRun{};
    const quint64 generation = *started;
    // From here showPMJob no longer frees the runner and preparingStop no longer replaces the stop
    // token.
    m_busyRuns = true;
    // Two tokens are kept apart: stop is for the user and the idle timer and ends the job with a
    // reason, while ended below is for the caller and the session and leaves the job's text alone.
    const CancellationToken stop;
    m_jobStop = stop;
    m_jobStopGeneration = generation;
    QPointer<AIState> self(this);
    // A job belongs to the session: signing out terminates its program, and
    // the job ends there without its closing sync, load or notification.
    const CancellationToken session = m_state.sessionScope();
    const CancellationToken ended = cancellation ? CancellationToken::either(*cancellation, session) : session.child();
    // The runner is free again however this ends, also when the visible job
    // was replaced meanwhile and no longer says so.
    struct Release
    {
        QPointer<AIState> state;
        quint64 generation;
        ~Release()
        {
            if (!state)
                return;
            // A later job may hold the runner (and its own stop) by now.
            if (state->m_jobStopGeneration == generation)
                state->m_jobStop.reset();
            state->releaseRunner(generation);
        }
    } release{self, generation};

    // Asked only when no status is known yet. The wait may outlive this object or the session,
    // hence the check before anything is stored.
    if (!claudeStatus()) {
        ClaudeCode::Status status = co_await ClaudeCode::status(m_claudeSetup);
        if (!self || session.isCancelled())
            co_return PMRun{false, generation};
        setClaudeStatus(status);
    }
    // Marking the job as not running also frees the runner, through changePMJob.
    const auto fail = [&](const QString &error) {
        changePMJob(generation, [&](PMJob &job) {
            job.running = false;
            job.error = error;
        });
    };
    if (!claudeStatus()->path || !claudeStatus()->loggedIn) {
        fail(needsClaude);
        co_return PMRun{false, generation};
    }
    if (!m_state.mcp().mcpURL()) {
        fail(noBackend);
        co_return PMRun{false, generation};
    }
    QString workFolder = folder.value_or(QString());
    // An empty folder name counts as none, so the program does not start in an unspecified place.
    if (workFolder.isEmpty()) {
        workFolder = applicationFolder();
        QDir().mkpath(workFolder);
    }
    const bool success = co_await runJob(generation, std::move(prompt), workFolder, canBuild, ended, stop);
    if (!self || session.isCancelled())
        co_return PMRun{false, generation};
    // A stop ends the job as stopped, whatever its program managed to say.
    const bool stopped = stop.isCancelled() && !ended.isCancelled();
    // If the caller or the session cancelled as well, that takes precedence and the job is not
    // reported as stopped.
    if (stopped) {
        const QString reason = m_stopReason;
        // The program may have delivered its summary just before the stop; it is cleared so that
        // the job does not show a result beside the stop reason.
        changePMJob(generation, [&](PMJob &job) {
            job.error = reason;
            job.summary.reset();
        });
    }
    co_await endJob(generation, title, success, notify);
    co_return PMRun{success, generation, true, stopped};
}

// Only 401 and 403 count as a refusal. Any other status, such as 500, leaves the token in use,
// because replacing it would not cure a server fault.
QCoro::Task<bool> AIState::tokenAccepted(QString mcpURL, QString token)
{
    HttpRules rules;
    rules.allowLoopbackHttp = true;
    rules.idleTimeout = std::chrono::seconds(15);
    HttpClient http(rules);
    QNetworkRequest request{QUrl(mcpURL)};
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Accept", "application/json, text/event-stream");
    const QJsonObject ping{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, 1}, {u"method"_s, u"ping"_s}};
    try {
        const HttpAnswer answer
            = co_await http.send(request, "POST", QJsonDocument(ping).toJson(QJsonDocument::Compact));
        co_return answer.status != 401 && answer.status != 403;
    } catch (const std::exception &) {
        // No answer: the run itself will tell.
        co_return true;
    }
}

// Runs the program and feeds its events into the visible job. True means that the last finished
// event was no error and nothing was cancelled; marking the job as ended is left to endJob.
QCoro::Task<bool> AIState::runJob(quint64 generation, QString prompt, QString folder, bool canBuild,
                                  std::optional<CancellationToken> cancellation, CancellationToken stop)
{
    QPointer<AIState> self(this);
    // After a cancel the job keeps what its canceller wrote; after a stop it
    // says why it stopped.
    const auto cancelled
        = [&cancellation, &stop] { return stop.isCancelled() || (cancellation && cancellation->isCancelled()); };
    // Read without a check: the caller must have made sure that there is a URL, as runPMJob does.
    const QString mcpURL = *m_state.mcp().mcpURL();
    QString token;
    try {
        token = co_await pmToken();
        if (!self)
            co_return false;
        // A token revoked in the access screen is made again once.
        if (!co_await tokenAccepted(mcpURL, token)) {
            if (!self)
                co_return false;
            // The new token is not tested again, so a second refusal shows up in the run and
            // cannot cause a loop.
            token = co_await replacePMToken();
        }
    } catch (const std::exception &failure) {
        if (self)
            changePMJob(generation, [&](PMJob &job) { job.error = messageOf(failure); });
        co_return false;
    }
    // The token steps can take a while; a cancel during them ends the job here, before any program
    // is started.
    if (!self || cancelled())
        co_return false;

    ClaudeCode::Stream stream = ClaudeCode::run(ClaudeCode::RunOptions{
        .path = *claudeStatus()->path,
        .prompt = std::move(prompt),
        .folder = folder,
        .mcpURL = mcpURL,
        .token = token,
        .maxTurns = canBuild ? 500 : 300,
        .canBuild = canBuild,
        .resume = std::nullopt,
        .userSettingsOnly = RepoCheckout::holds(folder),
    });
    // While this is set, changePMJob and dropPMJob do not free the runner. It points at a local
    // variable, so it has to be cleared before this coroutine ends.
    m_runningStream = &stream;
    QMetaObject::Connection stopping;
    if (cancellation)
        stopping = cancellation->onCancel(this, [&stream] { stream.cancel(); });
    const QMetaObject::Connection stoppingByHand = stop.onCancel(this, [&stream] { stream.cancel(); });
    // Any event shows the program is alive; a silent one is stopped.
    const std::unique_ptr<ClockTimer> idle = m_state.clock().createTimer();
    // Single shot and restarted by each event handled, so it fires only after a full
    // m_jobIdleLimit of silence, however long the job lasts in total.
    idle->setSingleShot(true);
    connect(idle.get(), &ClockTimer::timeout, this, [this, limit = m_jobIdleLimit] { stopJob(idleStopText(limit)); });
    idle->start(m_jobIdleLimit);
    bool success = false;
    try {
        while (true) {
            std::optional<ClaudeCode::Event> event = co_await stream.next();
            if (!self)
                co_return false;
            if (!event)
                break;
            // Keeps reading after a cancel until the stream ends, so the runner is not freed while
            // the program is still closing. What it says meanwhile is dropped and no longer
            // restarts the idle timer.
            if (cancelled())
                continue;
            idle->start(m_jobIdleLimit);
            switch (event->type()) {
            case ClaudeCode::Event::Case::progress: {
                const QString step = event->payloadText();
                changePMJob(generation, [&](PMJob &job) { job.step = step; });
                // Brings in written pages while the job is still running. The sync is not awaited,
                // so the loop goes on reading events.
                if (writesPages(step))
                    startStateTask(m_state, m_state.sync());
                break;
            }
            case ClaudeCode::Event::Case::finished:
                if (event->isError()) {
                    const QString error = friendly(event->payloadText());
                    changePMJob(generation, [&](PMJob &job) { job.error = error; });
                    success = false;
                } else {
                    const QString summary = event->payloadText();
                    changePMJob(generation, [&](PMJob &job) { job.summary = summary; });
                    success = true;
                }
                break;
            case ClaudeCode::Event::Case::usage:
                // Stored whatever job is visible, since the reading is not tied to a job number.
                setClaudeUsage(event->usageReading());
                break;
            case ClaudeCode::Event::Case::session:
            case ClaudeCode::Event::Case::text:
                break;
            }
        }
    } catch (const std::exception &failure) {
        if (self)
            changePMJob(generation, [&](PMJob &job) { job.error = messageOf(failure); });
    }
    if (self && m_runningStream == &stream)
        m_runningStream = nullptr;
    // Both handlers hold a reference to the local stream, so they must be gone before it is; a
    // later cancel would otherwise reach a destroyed object.
    QObject::disconnect(stopping);
    QObject::disconnect(stoppingByHand);
    // A cancel outweighs a finished event that had already reported success.
    co_return success && !cancelled();
}

// Settles the visible job first, which frees the runner, so a new job can begin while the closing
// sync and load are still under way.
QCoro::Task<void> AIState::endJob(quint64 generation, QString title, bool success, bool notify)
{
    QPointer<AIState> self(this);
    PMJob ended;
    // Kept for the notification in case the visible job was replaced and the change below is not
    // applied.
    ended.title = std::move(title);
    // On success "Construir S-7 Exportar a CSV" becomes "Listo: construir S-7 Exportar a CSV.". On
    // failure the step stays where the job got to.
    changePMJob(generation, [&](PMJob &job) {
        job.running = false;
        // Only the verb goes to lower case: the rest of a title holds codes
        // and names ("Construir S-7 Exportar a CSV").
        if (success)
            job.step = u"Listo: "_s + job.title.left(1).toLower() + job.title.mid(1) + u"."_s;
        ended = job;
    });
    // The closing pass starts after the job: one its writes started may have
    // read the pages before the last of them.
    while (const std::optional<SharedTask<void>> running = m_state.syncTask()) {
        if (!running->isRunning())
            break;
        // Another sync may have begun by the time this one ends, so the loop asks again until none
        // is running.
        co_await running->join();
        if (!self)
            co_return;
    }
    co_await m_state.sync();
    if (!self)
        co_return;
    // Loaded after the sync, and the notification comes last, so a click on it finds the job's
    // pages already loaded.
    co_await m_state.pm().loadPMData();
    if (!self || !notify)
        co_return;
    if (success)
        notifyPM(u"Tavorn ha terminado"_s, ended.title);
    else
        notifyPM(u"Tavorn no ha podido terminar"_s, ended.error.value_or(ended.title));
}

} // namespace tavorn
