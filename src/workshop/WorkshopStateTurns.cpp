// Workshop turns: one run of the person's Claude Code in a workshop's
// worktree, resuming its session, whose events fill Tavorn's last reply. One
// turn runs at a time across every workshop.
#include "workshop/WorkshopState.h"

#include "agents/MCPAccess.h"
#include "ai/AIState.h"
#include "ai/ClaudeRun.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "github/GitHubFeature.h"
#include "platform/Error.h"
#include "platform/Text.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Told in the reply when the turn can't start: no installed and signed-in Claude Code, no MCP
// address, or no workshop left to run in.
const QString needsClaude = u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s;
const QString stoppedMark = u"_(Parado.)_"_s;
constexpr int turnLimit = 200;

// Progress texts that are also steps of the reply: a file edited, a file or
// page written, a shell command.
bool isStep(const QString &progress)
{
    // Matched by prefix against the progress texts the run emits, so "$ ls" counts as a step while
    // "Pensando…" does not. A change to the wording of those texts has to be made here too, or the
    // reply silently loses its steps.
    return progress.startsWith(u"Editando"_s) || progress.startsWith(u"Escribiendo"_s) || progress.startsWith(u'$');
}

// Puts a blank line between paragraphs, as Markdown needs, but none before the first: "" and
// "Hola" give "Hola", "Hola" and "Adiós" give "Hola\n\nAdiós".
QString joined(const QString &text, const QString &more)
{
    return text.isEmpty() ? more : text + u"\n\n"_s + more;
}

} // namespace

// A word in the reply's text that raises the workshop's tooBig flag. appendToLast() strips it, so
// it does not show in the conversation.
const QString WorkshopState::tooBigMarker = u"[[GRANDE]]"_s;

void WorkshopState::sendToWorkshop(const QUuid &specID, const QString &text, bool visible)
{
    // An invisible text still goes to Claude as the prompt; it just adds no message of the
    // person's to the conversation.
    startTurn(specID, text, visible ? std::optional(text) : std::nullopt, false);
}

void WorkshopState::startTurn(const QUuid &specID, const QString &text, const std::optional<QString> &shown,
                              bool publishing)
{
    // A copy: nothing changes for others until storeWorkshop(). A missing workshop, or a turn
    // running in any workshop, makes the call do nothing.
    std::optional<Workshop> started = workshop(specID);
    if (!started || workshopRunning())
        return;
    started->tooBig = false;
    started->turnRunning = true;
    if (shown)
        started->messages.append(Workshop::Message(false, *shown));
    // The empty reply must be the last message before the run starts, because appendToLast() and
    // addStep() write only there and drop their text if the last message is not Tavorn's.
    started->messages.append(Workshop::Message(true, QString()));
    storeWorkshop(*started);
    // Numbered and marked as running before the task starts, since the coroutine runs at once up
    // to its first wait and may already call turnEnded() in there.
    const quint64 number = ++m_turnNumber;
    setWorkshopRunning(specID);
    setWorkshopStep(u"Pensando…"_s);
    // A turn belongs to the session; its workshop is keyed by spec, so a
    // product switch leaves it running.
    const CancellationToken cancellation = m_state.sessionScope().child();
    SharedTask<void> task = SharedTask<void>::start(runWorkshopTurn(number, specID, text, publishing, cancellation));
    // A turn that ended before its first wait has nothing left to stop.
    if (task.isRunning() && number == m_turnNumber && workshopRunning())
        setWorkshopTask(BackgroundTask{task, cancellation});
}

void WorkshopState::stopWorkshop()
{
    if (const std::optional<BackgroundTask> task = workshopTask()) {
        // Cleared before cancelling, so whatever the cancellation sets off finds no task left to
        // stop.
        setWorkshopTask(std::nullopt);
        task->cancellation.cancel();
    }
    // A cancelled turn usually returns without calling turnEnded(), so its closing is done here.
    // The mark goes after what was already written, or stands alone in an empty reply.
    if (const std::optional<QUuid> running = workshopRunning()) {
        const auto found = m_workshops.constFind(*running);
        if (found != m_workshops.constEnd()) {
            Workshop stopped = *found;
            stopped.turnRunning = false;
            if (!stopped.messages.isEmpty() && stopped.messages.last().fromTavorn)
                stopped.messages.last().text = joined(stopped.messages.last().text, stoppedMark);
            storeWorkshop(stopped);
        }
    }
    setWorkshopRunning(std::nullopt);
}

void WorkshopState::turnEnded(quint64 number)
{
    // A turn stopped during its last sync still arrives here. If turn 3 is stopped there and turn
    // 4 starts, turnEnded(3) must not clear the running mark and task of turn 4.
    if (number != m_turnNumber)
        return;
    if (const std::optional<QUuid> running = workshopRunning()) {
        const auto found = m_workshops.constFind(*running);
        if (found != m_workshops.constEnd() && found->turnRunning) {
            Workshop ended = *found;
            ended.turnRunning = false;
            storeWorkshop(ended);
        }
    }
    setWorkshopRunning(std::nullopt);
    setWorkshopTask(std::nullopt);
}

void WorkshopState::appendToLast(const QUuid &specID, const QString &text)
{
    const auto found = m_workshops.constFind(specID);
    if (found == m_workshops.constEnd() || found->messages.isEmpty() || !found->messages.last().fromTavorn)
        return;
    Workshop changed = *found;
    QString added = text;
    // "[[GRANDE]] Es mucho" adds "Es mucho" and sets tooBig, which stays set until startTurn()
    // clears it for the next turn.
    if (added.contains(tooBigMarker)) {
        added = Text::trimWhitespace(added.remove(tooBigMarker));
        changed.tooBig = true;
    }
    changed.messages.last().text = joined(changed.messages.last().text, added);
    // The marker is news for the screen and the disk alike.
    storeWorkshop(changed, !changed.tooBig || found->tooBig);
}

void WorkshopState::addStep(const QUuid &specID, const QString &step)
{
    const auto found = m_workshops.constFind(specID);
    if (found == m_workshops.constEnd() || found->messages.isEmpty() || !found->messages.last().fromTavorn)
        return;
    Workshop changed = *found;
    changed.messages.last().steps.append(step);
    storeWorkshop(changed);
}

// Takes its arguments by value because the coroutine outlives the call that started it. After a
// wait, the state may be gone or the turn stopped, so self and the cancellation are checked before
// going on.
QCoro::Task<void> WorkshopState::runWorkshopTurn(quint64 number, QUuid specID, QString prompt, bool publishing,
                                                 CancellationToken cancellation)
{
    QPointer<WorkshopState> self(this);
    // However the turn ends, its last texts reach the disk.
    struct WriteRest
    {
        QPointer<WorkshopState> state;
        // Runs when the coroutine's locals are destroyed, so every co_return passes through it,
        // including those of a stopped turn.
        ~WriteRest()
        {
            if (state)
                state->writeUnwritten();
        }
    } writeRest{self};
    AIState &ai = m_state.ai();
    if (!ai.claudeStatus()) {
        co_await ai.refreshClaudeStatus();
        if (!self || cancellation.isCancelled())
            co_return;
    }
    const std::optional<ClaudeCode::Status> status = ai.claudeStatus();
    const std::optional<QString> mcpURL = m_state.mcp().mcpURL();
    const std::optional<Workshop> current = workshop(specID);
    // Nothing has run yet, so this exit needs no sync. It may come before the first wait, which is
    // why startTurn() checks that the turn is still running before keeping its task.
    if (!status || !status->path || !status->loggedIn || !mcpURL || !current) {
        appendToLast(specID, needsClaude);
        turnEnded(number);
        co_return;
    }

    // Every failure is told in the reply, then the pages come back.
    std::optional<QString> failure;
    QString token;
    try {
        token = co_await ai.pmToken();
    } catch (const std::exception &refusal) {
        // Kept rather than handled here, so that a refused token and a broken stream share one
        // ending: tell it, then sync.
        failure = messageOf(refusal);
    }
    if (!self || cancellation.isCancelled())
        co_return;

    if (!failure) {
        ClaudeCode::Stream stream = ClaudeCode::run(ClaudeCode::RunOptions{
            .path = *status->path,
            .prompt = prompt,
            .folder = current->folder,
            .mcpURL = *mcpURL,
            .token = token,
            .maxTurns = turnLimit,
            .canBuild = true,
            .resume = current->sessionID,
        });
        // Passes a stop on to the stream at once; the check inside the loop runs only when next()
        // returns.
        const QMetaObject::Connection stopping = cancellation.onCancel(this, [&stream] { stream.cancel(); });
        try {
            while (std::optional<ClaudeCode::Event> event = co_await stream.next()) {
                if (!self)
                    co_return;
                // Breaks instead of returning, so the cancel handler is disconnected below before
                // the stream goes.
                if (cancellation.isCancelled())
                    break;
                const QString &text = event->payloadText();
                switch (event->type()) {
                case ClaudeCode::Event::Case::progress:
                    // Every progress text replaces the current step on screen, but only those
                    // isStep() accepts are kept in the reply.
                    setWorkshopStep(text);
                    if (isStep(text))
                        addStep(specID, text);
                    // Starts a sync without waiting for it, so the pages refresh mid-turn while
                    // the events keep flowing.
                    if (text.startsWith(u"Actualizando"_s))
                        startStateTask(m_state, m_state.sync());
                    break;
                case ClaudeCode::Event::Case::text:
                    appendToLast(specID, text);
                    break;
                case ClaudeCode::Event::Case::finished: {
                    const auto found = m_workshops.constFind(specID);
                    // The closing text is used only if the reply is still empty, since text events
                    // have normally written it already and it would appear twice. An error is
                    // added in any case.
                    if (event->isError())
                        appendToLast(specID, AIState::friendly(text));
                    else if (found == m_workshops.constEnd() || found->messages.isEmpty()
                             || found->messages.last().text.isEmpty())
                        appendToLast(specID, text);
                    break;
                }
                case ClaudeCode::Event::Case::usage:
                    ai.setClaudeUsage(event->usageReading());
                    break;
                case ClaudeCode::Event::Case::session: {
                    // Read afresh, because current was copied before the stream and storing it
                    // would undo the reply written since.
                    std::optional<Workshop> resumed = workshop(specID);
                    if (!resumed)
                        resumed = current;
                    // The first session is kept and later ones ignored; the next turn passes it as
                    // resume to continue the conversation.
                    if (!resumed->sessionID) {
                        resumed->sessionID = text;
                        storeWorkshop(*resumed);
                    }
                    break;
                }
                }
            }
        } catch (const std::exception &broken) {
            failure = messageOf(broken);
        }
        if (!self)
            co_return;
        // The handler holds a reference to stream, a local of this block, so it must not outlive
        // it.
        QObject::disconnect(stopping);
        // A stopped turn ends here, without its sync: the newer turn or the
        // person's next step brings the pages back.
        if (cancellation.isCancelled())
            co_return;
    }
    if (failure)
        appendToLast(specID, *failure);
    else if (publishing)
        takePullRequest(specID);
    // The turn counts as running until the pages are back, which keeps a new one from starting in
    // between.
    co_await m_state.sync();
    if (self)
        turnEnded(number);
}

// Looks for the address in the whole last reply. A reply without one leaves the stored address
// alone, and a different one replaces it.
void WorkshopState::takePullRequest(const QUuid &specID)
{
    const auto found = m_workshops.constFind(specID);
    if (found == m_workshops.constEnd() || found->messages.isEmpty() || !found->messages.last().fromTavorn)
        return;
    const std::optional<QString> address
        = pullRequestAddress(found->messages.last().text, m_state.github().endpoints().web);
    if (!address || found->prURL == address)
        return;
    Workshop published = *found;
    published.prURL = address;
    storeWorkshop(published);
}

} // namespace tavorn
