#pragma once

#include "app/BackgroundTask.h"
#include "app/Observed.h"
#include "model/BuildBrief.h"
#include "model/PageSummary.h"
#include "platform/InFlight.h"
#include "workshop/AgentWorktree.h"
#include "workshop/RepositoryQueue.h"
#include "workshop/Workshop.h"
#include "workshop/WorkshopChange.h"
#include "workshop/WorkshopStoredForm.h"
#include "workshop/WorkshopUnsaved.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <optional>

namespace tavorn {

class AppState;

// Builds and workshop turns: the one build and the one turn that may run,
// and the workshop of each spec or requested change.
class WorkshopState final : public QObject
{
    Q_OBJECT
public:
    using WorkshopsBySpec = QHash<QUuid, Workshop>;

    explicit WorkshopState(AppState &state);
    // Writes what a running turn's texts left unwritten.
    ~WorkshopState() override;

    TAVORN_OBSERVED_HANDLE(std::optional<BackgroundTask>, buildTask, setBuildTask);
    TAVORN_OBSERVED(WorkshopsBySpec, workshops, setWorkshops);
    TAVORN_OBSERVED(std::optional<QUuid>, workshopRunning, setWorkshopRunning);
    TAVORN_OBSERVED(QString, workshopStep, setWorkshopStep);
    TAVORN_OBSERVED_HANDLE(std::optional<BackgroundTask>, workshopTask, setWorkshopTask);

    // Runs "/usr/bin/git -C <folder> <arguments>" and gives its standard
    // output trimmed. Throws BuildError with git's trimmed standard error on
    // a non-zero exit, ProcessStartError when git cannot start and
    // TimeoutError when it ran past `timeLimit`. It never waits on a person.
    static QCoro::Task<QString> git(QString folder, QStringList arguments,
                                    std::chrono::milliseconds timeLimit = std::chrono::minutes(2));
    // Makes a worktree of the repository at `repo` on a new branch
    // "tavorn/<slug>" ("tavorn/cambio" for an empty slug, "-2", "-3"… when
    // taken), starting at the remote's default branch just fetched (HEAD
    // without one) and tracking nothing, in the product's folder under the
    // data folder's "Tavorn/worktrees". The person's own checkout is not
    // touched. Throws BuildError for a folder without ".git" and git's words
    // when it refuses.
    static QCoro::Task<AgentWorktree> makeAgentWorktree(QString repo, QUuid productID, QString slug);

    // A requested change is a spec page whose local text begins with this
    // line.
    static const QString changeMarker;
    bool isChange(const PageSummary &page) const;

    // --- One-shot builds

    static const QString stoppedText;

    // Moves the brief's spec to build and starts the build in the
    // background: a worktree and branch of `repo`, then the person's Claude
    // Code writing, committing, pushing and opening a pull request there,
    // whose address is kept for the spec. Does nothing while a build runs.
    void startBuild(const BuildBrief &brief, const QString &repo);
    // Stops the running build at once: its job says so, its program ends;
    // what it did stays on its branch.
    void stopBuild();
    bool isBuilding() const { return buildTask().has_value(); }
    // Whether the visible AI job is the running build's.
    bool showsBuildJob() const;
    // The pull request the last build of the spec opened, when one did.
    std::optional<QUrl> buildPR(const QUuid &specID) const;
    // The branch of that pull request; nothing for one kept before branches
    // were.
    std::optional<QString> buildPRBranch(const QUuid &specID) const;
    // What the spec's last build did and what stopped it, when it ended
    // without a pull request.
    std::optional<QString> buildNote(const QUuid &specID) const;

    // The prompt of a build; `specCode` is empty for a brief without a spec
    // or a spec without a number.
    static QString buildPrompt(const QString &productName, const QString &branch, const BuildBrief &brief,
                               const QString &specCode);
    // The first pull-request address under GitHub's web address `web` (as
    // "https://github.com") in a text, exactly as written.
    static std::optional<QString> pullRequestAddress(const QString &text, const QUrl &web);

    // --- Workshops

    // The workshop of a spec or requested change: the one in `workshops`, or
    // else the one stored under "workshop.<SPEC>" while its folder exists,
    // which is then kept in `workshops` (quietly: a reader sees the same
    // record either way). Nothing for a stored value that does not decode.
    std::optional<Workshop> workshop(const QUuid &specID);

    // Shows the page's workshop, making it first when there is none usable:
    // a worktree and branch of the product's code folder, the record, the
    // page moved to build, and a hidden opening turn. Failures go to
    // errorMessage; nothing is stored then. A second call for the same page
    // while the first is making its workshop does nothing.
    QCoro::Task<void> openWorkshop(PageSummary page);
    // The pages whose workshop is being made (keys: their ids).
    const InFlight &openings() const { return m_openings; }

    // Starts a turn of the person's Claude Code in the workshop's worktree,
    // resuming its session, with `text` as the prompt (shown as the
    // person's message when `visible`). Dropped while any turn runs.
    void sendToWorkshop(const QUuid &specID, const QString &text, bool visible);
    // Stops the running turn at once: its reply says "_(Parado.)_", its
    // program ends; what it changed stays in the worktree.
    void stopWorkshop();

    // The files the branch changed since it began, committed or not, in
    // git's order; empty when there is no workshop or git fails.
    QCoro::Task<QList<WorkshopChange>> workshopChanges(QUuid specID);
    // The unified diff of one of those files against the branch's start.
    QCoro::Task<QString> workshopDiff(QUuid specID, QString file);
    // Commits everything in the worktree with the page's code and title as
    // the message: a sentence for the person ("Guardado en la rama …",
    // "No hay cambios nuevos que guardar." or git's words); empty without a
    // workshop or a page among `pages`, and while a save of the same
    // workshop runs (two would collide on git's index).
    QCoro::Task<QString> saveWorkshop(QUuid specID);
    // The workshops being saved (keys: their spec ids).
    const InFlight &saves() const { return m_saves; }
    // A visible turn asking Claude Code to build and start the product,
    // shown as the person's "Probar".
    void tryWorkshop(const QUuid &specID);
    // A visible turn asking Claude Code to commit, push the branch and open
    // the pull request, shown as the person's "Subir y abrir PR"; an address
    // in its reply becomes `prURL`.
    void publishWorkshop(const QUuid &specID);
    // What discarding would lose; nothing for a spec without a workshop.
    QCoro::Task<WorkshopUnsaved> unsavedWork(QUuid specID);
    // The discard the person confirmed: stops the workshop's own turn,
    // removes its worktree and branch from the repository the worktree
    // belongs to (never another one the code folder now points at), forgets
    // the workshop and shows the board. Does nothing without a selected
    // product or code folder.
    QCoro::Task<void> discardWorkshop(QUuid specID);

    // Files a requested change as a new spec in concept and syncs; with
    // `now`, opens its workshop at once, else schedules another sync.
    QCoro::Task<void> requestChange(QString text, bool now);
    // Sends a requested change back to research and discards its workshop.
    // Without `discardConfirmed`, a worktree holding unsaved work is left
    // alone, the status too, and this gives false: the person is asked first.
    QCoro::Task<bool> changeToIdea(QUuid specID, bool discardConfirmed);

    // The prompts of a workshop's turns. `code` is empty for a page without
    // a number; `pages` are the ids the spec's build brief names.
    static QString specOpeningPrompt(const QString &productName, const PageSummary &page, const QString &branch,
                                     const QList<QUuid> &pages);
    static QString changeOpeningPrompt(const QString &productName, const PageSummary &page, const QString &branch,
                                       const QString &request);
    static QString publishPrompt(const QString &code, const QString &branch, bool isChange);
    static const QString tryPrompt;
    // Ends a reply when Claude Code judges a requested change too big.
    static const QString tooBigMarker;

Q_SIGNALS:
    void buildTaskChanged();
    void workshopsChanged();
    void workshopRunningChanged();
    void workshopStepChanged();
    void workshopTaskChanged();
    // A build stored the pull request of this spec.
    void buildPRChanged(const QUuid &specID);
    // A build began or ended and changed the spec's note.
    void buildNoteChanged(const QUuid &specID);

private:
    QCoro::Task<void> runBuild(quint64 number, BuildBrief brief, QString repo, CancellationToken cancellation);
    // Waits while another job holds the runner; false when the build was
    // stopped meanwhile.
    QCoro::Task<bool> waitForRunner(quint64 number, QString jobTitle, CancellationToken cancellation);
    // The build's visible record is now job `generation`, while build
    // `number` is still the current one.
    void followBuildJob(quint64 number, quint64 generation);
    void buildEnded(quint64 number);
    // A build that opened no pull request: the spec's note says what it
    // left, and a worktree holding neither a commit nor a change goes, with
    // its branch.
    QCoro::Task<void> endWithoutPR(std::optional<QUuid> specID, AgentWorktree worktree, QString start, QString reason);
    void setBuildNote(const QUuid &specID, const std::optional<QString> &note);
    // Removes the worktree and its branch from the repository the worktree
    // belongs to, whatever the code folder now says: another repository may
    // have a branch of the same name. Failures are ignored.
    QCoro::Task<void> removeWorktree(AgentWorktree worktree);
    // git's output, or nothing when it failed.
    static QCoro::Task<std::optional<QString>> gitOutput(QString folder, QStringList arguments);

    // A worktree of `repo` once no other worktree of it is being made or
    // removed.
    QCoro::Task<AgentWorktree> makeWorktree(QString repo, QUuid productID, QString slug);
    // The product's code folder, else the selected product's project folder.
    std::optional<QString> codeFolder(const QUuid &productID) const;
    // Sets the entry in `workshops` and writes the record to the settings.
    // A reply's text (`growing`) is written at most once a second: the
    // texts of a turn come many a second and the whole record is rewritten
    // each time; the turn's next step, stop or end writes the rest.
    void storeWorkshop(const Workshop &workshop, bool growing = false);
    void writeWorkshop(const QUuid &specID);
    void writeUnwritten();
    // Removes the entry and the stored value.
    void forgetWorkshop(const QUuid &specID);
    QCoro::Task<void> runWorkshopTurn(quint64 number, QUuid specID, QString prompt, bool publishing,
                                      CancellationToken cancellation);
    // Turn `number` ended: it clears the running mark only while it is
    // still the current turn.
    void turnEnded(quint64 number);
    void appendToLast(const QUuid &specID, const QString &text);
    void addStep(const QUuid &specID, const QString &step);
    // `text` goes to Claude Code; `shown`, when given, is the person's
    // message in the conversation (a button's own words for its request).
    void startTurn(const QUuid &specID, const QString &text, const std::optional<QString> &shown, bool publishing);
    // A pull-request address in the last reply becomes the workshop's.
    void takePullRequest(const QUuid &specID);

    AppState &m_state;
    // Counts builds started, so that a stopped build's late end never
    // touches a newer one.
    quint64 m_buildNumber = 0;
    // The number of the current build's visible job, 0 for none.
    quint64 m_buildJob = 0;
    // Counts turns started, so that a stopped turn's late end never clears
    // a newer one.
    quint64 m_turnNumber = 0;
    WorkshopStoredForm m_storedForm;
    // Workshops whose latest texts are only in memory, and when each was
    // last written.
    QSet<QUuid> m_unwritten;
    QHash<QUuid, QDateTime> m_writtenAt;
    RepositoryQueue m_repositories;
    InFlight m_openings;
    InFlight m_saves;
};

} // namespace tavorn
