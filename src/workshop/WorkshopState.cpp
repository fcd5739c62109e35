/*
 * Runs one background build at a time: a git worktree, an AI job inside it, then either a stored
 * pull-request address or a note on what was left behind. startBuild() gives the build a number
 * and a cancellation token and launches runBuild(), which checks after each wait that this object
 * still exists. The number keeps a late build from changing the state of a newer one. Results are
 * kept per spec in the defaults and announced by signals.
 */
#include "workshop/WorkshopState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "github/GitHubFeature.h"
#include "platform/Completion.h"
#include "platform/Error.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "workshop/BuildOutcome.h"

#include <QCoroSignal>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString preparing = u"Preparando una copia aparte del código…"_s;

// The prefixes of these keys can't collide: a UUID follows "build.pr." here, and no UUID begins
// with "branch.".
QString prKey(const QUuid &specID)
{
    return u"build.pr."_s + Uuid::upper(specID);
}

QString prBranchKey(const QUuid &specID)
{
    return u"build.pr.branch."_s + Uuid::upper(specID);
}

QString noteKey(const QUuid &specID)
{
    return u"build.note."_s + Uuid::upper(specID);
}

} // namespace

const QString WorkshopState::stoppedText = u"Parado. Lo que hizo se queda en su rama, sin PR."_s;

WorkshopState::WorkshopState(AppState &state) : QObject(&state), m_state(state)
{ }

WorkshopState::~WorkshopState()
{
    writeUnwritten();
}

void WorkshopState::startBuild(const BuildBrief &brief, const QString &repo)
{
    if (buildTask())
        return;
    if (brief.specID) {
        const QList<PageSummary> pages = m_state.pages();
        const auto spec = std::ranges::find(pages, *brief.specID, &PageSummary::id);
        // A spec already in build isn't set again; one missing from the list still is.
        if (spec == pages.end() || spec->status != PageStatus::build)
            m_state.setStatus(PageStatus::build, *brief.specID);
        // The last build's note goes now, so it isn't taken for this one's result.
        setBuildNote(*brief.specID, std::nullopt);
    }
    // Number and job are set before the coroutine starts, because runBuild() runs up to its first
    // wait inside start() and may already record its job through followBuildJob().
    const quint64 number = ++m_buildNumber;
    m_buildJob = 0;
    // A build belongs to the session, not to the product on screen: it runs
    // on for its own product when another is selected.
    const CancellationToken cancellation = m_state.sessionScope().child();
    SharedTask<void> task = SharedTask<void>::start(runBuild(number, brief, repo, cancellation));
    // A build that ended before its first wait left nothing to keep.
    if (task.isRunning())
        setBuildTask(BackgroundTask{task, cancellation});
}

void WorkshopState::stopBuild()
{
    if (!buildTask())
        return;
    // Copied first, because the next line clears the stored task and the token is still needed.
    // The task is cleared and the job marked as stopped before cancelling, so whatever the
    // cancellation wakes finds the build already ended and the stop text in place.
    const BackgroundTask task = *buildTask();
    setBuildTask(std::nullopt);
    m_state.ai().changePMJob(std::exchange(m_buildJob, 0), [](PMJob &job) {
        job.running = false;
        job.error = stoppedText;
    });
    task.cancellation.cancel();
}

bool WorkshopState::showsBuildJob() const
{
    // 0 means the build has no visible job yet, so it must not be matched against a generation.
    return isBuilding() && m_buildJob != 0 && m_buildJob == m_state.ai().pmJobGeneration();
}

std::optional<QUrl> WorkshopState::buildPR(const QUuid &specID) const
{
    const std::optional<QString> stored = m_state.defaults().string(prKey(specID));
    if (!stored)
        return std::nullopt;
    // A stored "host/path" without a scheme parses as a relative path, so the scheme and host are
    // checked besides validity.
    const QUrl url(*stored, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> WorkshopState::buildPRBranch(const QUuid &specID) const
{
    return m_state.defaults().string(prBranchKey(specID));
}

std::optional<QString> WorkshopState::buildNote(const QUuid &specID) const
{
    return m_state.defaults().string(noteKey(specID));
}

void WorkshopState::setBuildNote(const QUuid &specID, const std::optional<QString> &note)
{
    // Clearing a note that isn't there, or storing the same one again, emits nothing.
    if (buildNote(specID) == note)
        return;
    if (note)
        m_state.defaults().setValue(noteKey(specID), *note);
    else
        m_state.defaults().remove(noteKey(specID));
    Q_EMIT buildNoteChanged(specID);
}

// The closing instruction matters to runBuild(): it asks for a last line with the pull request's
// address or the obstacle, and the job's summary is later searched for exactly those. An empty
// specCode leaves out both sentences that cite it.
QString WorkshopState::buildPrompt(const QString &productName, const QString &branch, const BuildBrief &brief,
                                   const QString &specCode)
{
    QString prompt = u"Eres Tavorn, el PM del producto «"_s + productName
        + u"», y ahora construyes con el Claude Code de la persona. No preguntes: decide tú.\nEstás en una copia "
          "aparte del repositorio, en la rama «"_s
        + branch + u"». Trabaja solo aquí.\n\nEl encargo: "_s + brief.task + u"\n"_s;
    if (!brief.pages.isEmpty()) {
        QStringList ids;
        for (const QUuid &page : brief.pages)
            ids.append(Uuid::lower(page));
        prompt += u"Lee antes con get_page estas páginas de Tavorn: "_s + ids.join(u", "_s) + u". "_s;
    }
    prompt += u"Si hay un boceto (página «Boceto · …»), su HTML es la referencia visual: adáptalo a cómo está hecho "
              "el producto, con sus componentes y estilos. Mira también lo aprendido en Research si toca.\n\n1. Lee "
              "el código para entender cómo está hecho y sigue sus convenciones. Haz un plan corto de 3 a 6 pasos.\n"
              "2. Constrúyelo paso a paso. Si el proyecto tiene órdenes de compilar o de pruebas, úsalas y arregla lo "
              "que falle.\n3. Haz commits pequeños y claros en esta rama."_s;
    if (!specCode.isEmpty())
        prompt += u" Cita «"_s + specCode + u"» en el mensaje del último."_s;
    prompt += u"\n4. Sube la rama (git push -u origin "_s + branch
        + u") y abre un PR con gh pr create: título claro; en la descripción, qué hace, cómo probarlo, qué criterios "
          "cumple y qué queda fuera"_s;
    if (!specCode.isEmpty())
        prompt += u", y la línea «Spec: "_s + specCode + u"»"_s;
    prompt += u".\n5. Nunca toques main ni fusiones nada. No cambies archivos de claves ni de configuración de "
              "producción.\nTermina con una línea con la dirección del PR, o con qué te ha impedido abrirlo."_s;
    return prompt;
}

std::optional<QString> WorkshopState::pullRequestAddress(const QString &text, const QUrl &web)
{
    const QString site = web.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    // Without a host the pattern wouldn't be tied to any site.
    if (site.isEmpty() || web.host().isEmpty())
        return std::nullopt;
    // The site is escaped so that its dots match only dots. The path stops at a space or a closing
    // parenthesis, and the match ends with the digits, so a Markdown link to "o/r/pull/12/files"
    // gives an address ending in "/pull/12".
    const QRegularExpression address(QRegularExpression::escape(site) + u"/[^\\s)]+/pull/\\d+"_s);
    const QRegularExpressionMatch match = address.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured();
}

QCoro::Task<AgentWorktree> WorkshopState::makeWorktree(QString repo, QUuid productID, QString slug)
{
    // Held in a named local until the coroutine returns, so the turn covers the whole making of
    // the worktree.
    const RepositoryQueue::Turn turn = co_await m_repositories.turn(repo);
    co_return co_await WorkshopState::makeAgentWorktree(std::move(repo), productID, std::move(slug));
}

void WorkshopState::followBuildJob(quint64 number, quint64 generation)
{
    // Also before startBuild() has kept the task: the run starts at once.
    if (number == m_buildNumber)
        m_buildJob = generation;
}

void WorkshopState::buildEnded(quint64 number)
{
    // If build 1 was stopped and build 2 is running, the late end of build 1 fails the number
    // check. If no new build has started, the missing task stops it here.
    if (number != m_buildNumber || !buildTask())
        return;
    m_buildJob = 0;
    setBuildTask(std::nullopt);
}

QCoro::Task<bool> WorkshopState::waitForRunner(quint64 number, QString jobTitle, CancellationToken cancellation)
{
    QPointer<WorkshopState> self(this);
    AIState &ai = m_state.ai();
    QPointer<AIState> runner(&ai);
    // Loops because another job may take the runner between the signal and this build's waking.
    while (runner && runner->busyJob() && !cancellation.isCancelled()) {
        const QString step = u"Esperando a que termine «"_s + *runner->busyJob() + u"»…"_s;
        followBuildJob(number, ai.showPMJob(PMJob{jobTitle, step, 0, true}));
        // A new one for each round; its destruction also drops the connections made to it.
        Completion woken;
        // Queued: the build goes on after the job that freed the runner has
        // finished ending, not inside it.
        connect(&ai, &AIState::busyJobChanged, &woken, &Completion::finish, Qt::QueuedConnection);
        // Without this, the wait would never end if the AI state went away. The null runner then
        // ends the loop and gives false.
        connect(&ai, &QObject::destroyed, &woken, &Completion::finish);
        cancellation.onCancel(&woken, [&woken] { woken.finish(); });
        co_await qCoro(&woken, &Completion::finished);
        if (!self)
            co_return false;
    }
    co_return runner && !cancellation.isCancelled();
}

QCoro::Task<void> WorkshopState::runBuild(quint64 number, BuildBrief brief, QString repo,
                                          CancellationToken cancellation)
{
    QPointer<WorkshopState> self(this);
    // Copied before the first wait, because the selection may change while the build runs. The
    // prompt later uses this copy's name.
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product) {
        buildEnded(number);
        co_return;
    }
    m_state.pm().setRepoFolder(repo, product->id);
    AIState &ai = m_state.ai();
    const QString title = u"Construir "_s + brief.title;
    followBuildJob(number, ai.showPMJob(PMJob{title, preparing, 0, true}));

    AgentWorktree worktree;
    // A failure is only noted in the catch block, so the stop check below comes first and a
    // stopped build doesn't report it.
    std::optional<QString> refusal;
    try {
        worktree = co_await makeWorktree(repo, product->id, brief.slug);
    } catch (const std::exception &failure) {
        refusal = messageOf(failure);
    }
    // Stopped meanwhile: the worktree stays, the job keeps the stop text.
    if (!self || cancellation.isCancelled())
        co_return;
    if (refusal) {
        const PMJob failed{u"Construir"_s, QString(), 0, false, *refusal};
        // If the build's own record can't be changed, the refusal is shown as a new job, but only
        // while no other job holds the runner.
        if (!ai.changePMJob(m_buildJob, [&](PMJob &job) { job = failed; }) && !ai.busyJob())
            ai.showPMJob(failed);
        buildEnded(number);
        co_return;
    }

    // Where the build began, to tell afterwards whether it committed.
    const QStringList head{u"rev-parse"_s, u"HEAD"_s};
    // Stays empty when git fails, and endWithoutPR() then skips counting commits.
    const QString start = (co_await gitOutput(worktree.folder, head)).value_or(QString());
    if (!self || cancellation.isCancelled())
        co_return;

    QString specCode;
    if (brief.specID) {
        m_state.setStatus(PageStatus::build, *brief.specID);
        // By id: the product on screen may be another one by now.
        if (const std::optional<LocalPage> spec = m_state.localPage(*brief.specID))
            specCode = spec->summary().code().value_or(QString());
    }
    const QString prompt = buildPrompt(product->name, worktree.branch, brief, specCode);

    // One job at a time, whoever holds the runner: a review that moving the
    // spec started runs to its end first.
    if (!co_await waitForRunner(number, title, cancellation) || !self)
        co_return;
    // Kept in a variable, not awaited at once, because the job's generation has to be read while
    // the job is running.
    QCoro::Task<PMRun> running = ai.runPMJob(title, prompt, worktree.folder, true, true, std::nullopt, cancellation);
    // The runner took the job at once: its record is the build's from now on.
    followBuildJob(number, ai.pmJobGeneration());
    const PMRun run = co_await std::move(running);
    if (!self || cancellation.isCancelled()) {
        // Does nothing after stopBuild(), which has already cleared the task. It matters when the
        // token is cancelled through the session scope it belongs to.
        if (self)
            buildEnded(number);
        co_return;
    }

    std::optional<QString> summary;
    std::optional<QString> error;
    // Copies the texts out of the job's record by the run's own generation, so a later job's texts
    // can't be read by mistake. Both stay unset if the record isn't found.
    ai.changePMJob(run.generation, [&](PMJob &job) {
        summary = job.summary;
        error = job.error;
    });
    const std::optional<QString> address = run.success
        ? pullRequestAddress(summary.value_or(QString()), m_state.github().endpoints().web)
        : std::nullopt;
    if (!address) {
        // A run that succeeded without an address explains itself in its summary's last line; a
        // failed one does so in its error.
        const QString reason
            = run.success ? BuildOutcome::lastLine(summary.value_or(QString())) : error.value_or(QString());
        // Awaited before buildEnded(), so the build still counts as running, and no other can
        // start, while its worktree is inspected and perhaps removed.
        co_await endWithoutPR(brief.specID, worktree, start, reason);
        if (self)
            buildEnded(number);
        co_return;
    }
    if (brief.specID) {
        // Address and branch are both stored before the signal, so a listener reads a matching
        // pair.
        m_state.defaults().setValue(prKey(*brief.specID), *address);
        m_state.defaults().setValue(prBranchKey(*brief.specID), worktree.branch);
        Q_EMIT buildPRChanged(*brief.specID);
    }
    ai.changePMJob(run.generation, [&](PMJob &job) { job.step = u"PR abierto: "_s + *address; });
    buildEnded(number);
}

QCoro::Task<void> WorkshopState::endWithoutPR(std::optional<QUuid> specID, AgentWorktree worktree, QString start,
                                              QString reason)
{
    QPointer<WorkshopState> self(this);
    // Both findings start as unknown and are filled in only when git answers, which keeps a failed
    // command apart from "nothing there".
    BuildOutcome outcome{std::nullopt, std::nullopt, std::move(reason)};
    if (!start.isEmpty()) {
        // Counts the commits reachable from HEAD but not from the starting commit: three new
        // commits give "3".
        const QStringList count{u"rev-list"_s, u"--count"_s, start + u"..HEAD"_s};
        bool isNumber = false;
        const int commits = (co_await gitOutput(worktree.folder, count)).value_or(QString()).toInt(&isNumber);
        // A failed command gives an empty string, which isn't a number, so it isn't mistaken for 0
        // commits.
        if (isNumber)
            outcome.commits = commits;
    }
    const QStringList status{u"status"_s, u"--porcelain"_s, u"-z"_s};
    // Porcelain output is empty only for a clean tree; untracked files are listed as well.
    if (const std::optional<QString> changed = co_await gitOutput(worktree.folder, status))
        outcome.uncommitted = !changed->isEmpty();
    if (!self)
        co_return;
    if (specID)
        setBuildNote(*specID, outcome.note(worktree));
    // removeWorktree() forces both of its deletions, so this condition is what keeps a build's
    // commits and changes from being thrown away.
    if (outcome.leftNothing())
        co_await removeWorktree(worktree);
}

QCoro::Task<void> WorkshopState::removeWorktree(AgentWorktree worktree)
{
    QPointer<WorkshopState> self(this);
    const QStringList commonDir{u"rev-parse"_s, u"--path-format=absolute"_s, u"--git-common-dir"_s};
    // Asked while the worktree still exists. The answer is the git directory shared by all the
    // repository's worktrees, so the commands below can run there after this folder is gone.
    const std::optional<QString> repository = co_await gitOutput(worktree.folder, commonDir);
    // An empty or relative answer can't be used as the folder for the deletions, so nothing is
    // removed.
    if (!self || !repository || repository->isEmpty() || !QDir::isAbsolutePath(*repository))
        co_return;
    const RepositoryQueue::Turn turn = co_await m_repositories.turn(*repository);
    // The worktree goes before the branch, because git refuses to delete a branch that is checked
    // out in a worktree.
    const QStringList remove{u"worktree"_s, u"remove"_s, u"--force"_s, worktree.folder};
    co_await gitOutput(*repository, remove);
    // The capital -D deletes the branch even when it isn't merged.
    const QStringList deleteBranch{u"branch"_s, u"-D"_s, worktree.branch};
    co_await gitOutput(*repository, deleteBranch);
}

} // namespace tavorn
