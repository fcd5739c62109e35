/*
 * Finds the selected product's code folder, reads its git state, and clones or updates it from
 * GitHub through child processes. The work runs in coroutines that take their cancellation tokens
 * before waiting, because the selection, the session or the object itself may go meanwhile.
 * cloneProject and syncProject share one hold, so they exclude each other, and both read the
 * status again through refreshProject before they clear the progress text. The status, progress
 * and error belong to the selected product, and forget empties all three when the selection
 * changes.
 */
#include "start/ProjectState.h"

#include "ai/ClaudeRun.h"
#include "ai/RepoFolderPanel.h"
#include "app/AppState.h"
#include "github/RepoName.h"
#include "model/BuildBrief.h"
#include "platform/DetachedTask.h"
#include "platform/GitEnvironment.h"
#include "platform/ProcessRun.h"
#include "platform/Text.h"
#include "pm/PMState.h"
#include "pm/RepoCheckout.h"
#include "start/FreeFolder.h"
#include "workshop/BuildError.h"
#include "workshop/WorkshopState.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>
#include <QtConcurrent>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavorn {

namespace {

// A look at the state gives up on a fetch that hangs; the counts then come
// from what was fetched before.
constexpr auto fetchTimeLimit = std::chrono::seconds(30);
constexpr auto localTimeLimit = std::chrono::seconds(30);
constexpr auto pullTimeLimit = std::chrono::minutes(5);

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError means something only after
    // this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Turns a failed git command into an empty result, so callers can't tell a refusal from a timeout.
// The parameters are taken by value because the coroutine may outlive the caller's temporaries.
QCoro::Task<std::optional<QString>> gitOutput(QString folder, QStringList arguments,
                                              std::chrono::milliseconds timeLimit = localTimeLimit)
{
    try {
        co_return co_await WorkshopState::git(std::move(folder), std::move(arguments), timeLimit);
    } catch (const Error &) {
        co_return std::nullopt;
    }
}

// "2\t3" gives {2, 3}; anything but exactly two numbers gives nothing.
std::pair<int, int> aheadBehind(const std::optional<QString> &output)
{
    // A failed count gives the same zeros as a branch level with its upstream.
    if (!output)
        return {0, 0};
    QList<int> numbers;
    static const QRegularExpression blanks(u"\\s+"_s);
    for (const QString &piece : output->split(blanks, Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const int value = piece.toInt(&isNumber);
        if (isNumber)
            numbers.append(value);
    }
    if (numbers.size() != 2)
        return {0, 0};
    return {numbers[0], numbers[1]};
}

// Whether `folder` is a git repository, and whether its branch follows one
// on the remote.
QCoro::Task<std::pair<bool, bool>> repositoryAndUpstream(QString folder)
{
    const QStringList inside{u"rev-parse"_s, u"--is-inside-work-tree"_s};
    // The text is compared, not just the success: in a bare repository git succeeds and prints
    // "false".
    if ((co_await gitOutput(folder, inside)).value_or(QString()) != u"true"_s)
        co_return std::pair(false, false);
    // git fails here when the branch has no upstream, so success alone is the answer and the
    // printed name is dropped.
    const QStringList upstream{u"rev-parse"_s, u"--abbrev-ref"_s, u"--symbolic-full-name"_s, u"@{upstream}"_s};
    co_return std::pair(true, (co_await gitOutput(folder, upstream)).has_value());
}

} // namespace

ProjectState::ProjectState(AppState &state) : QObject(&state), m_state(state), m_chooseFolder(RepoFolderPanel::choose)
{
    // The card shows the selected product's folder: another product's git
    // line, progress or error goes at once, and its own read follows.
    connect(&state, &AppState::selectedProductIDChanged, this, &ProjectState::forget);
}

QString ProjectState::tavornProjectsFolder()
{
    return QDir::homePath() + u"/Tavorn"_s;
}

std::optional<QString> ProjectState::projectFolder() const
{
    const std::optional<QUuid> productID = m_state.selectedProductID();
    if (!productID)
        return std::nullopt;
    // A remembered path that no longer exists counts as no folder, but it is not erased: if the
    // folder comes back, it is found again.
    const std::optional<QString> folder = m_state.pm().repoFolder(*productID);
    if (!folder || !QFileInfo::exists(*folder))
        return std::nullopt;
    return folder;
}

// Stops no running work. A clone goes on for its own product and uses its token to tell that the
// card now shows another.
void ProjectState::forget()
{
    setProject(std::nullopt);
    setProjectWorking(std::nullopt);
    setProjectError(std::nullopt);
}

void ProjectState::chooseProjectFolder()
{
    // Taken before the chooser opens, so the choice is stored for the product it was asked for.
    const std::optional<QUuid> productID = m_state.selectedProductID();
    if (!productID)
        return;
    const std::optional<QString> chosen = m_chooseFolder(projectFolder());
    if (!chosen)
        return;
    m_state.pm().setRepoFolder(*chosen, *productID);
    startDetached(this, refreshProject(), logFailure(u"leer la carpeta del proyecto"_s));
}

void ProjectState::openProjectFolder() const
{
    if (const std::optional<QString> folder = projectFolder())
        m_state.openURL(QUrl::fromLocalFile(*folder));
}

QCoro::Task<ProjectStatus> ProjectState::readStatus(QString folder)
{
    ProjectStatus status;
    // Started before the git commands so that the file scan runs on another thread while they
    // wait. Both ways out await it, since the services are wanted for a folder without git too.
    QFuture<QSet<Service>> detection = QtConcurrent::run([folder] { return detectServices(folder); });
    std::tie(status.repository, status.hasUpstream) = co_await repositoryAndUpstream(folder);
    if (!status.repository) {
        status.hasUpstream = false;
        status.detected = co_await detection;
        co_return status;
    }
    const QStringList branch{u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s};
    // A detached checkout gives the word "HEAD" as its branch; a repository without commits makes
    // git fail and leaves the name empty.
    status.branch = (co_await gitOutput(folder, branch)).value_or(QString());
    const QStringList porcelain{u"status"_s, u"--porcelain"_s};
    if (const std::optional<QString> changes = co_await gitOutput(folder, porcelain))
        status.uncommitted = int(changes->split(u'\n', Qt::SkipEmptyParts).size());
    // Only brings the upstream up to date for the counts.
    const QStringList fetch{u"fetch"_s, u"--quiet"_s};
    co_await gitOutput(folder, fetch, fetchTimeLimit);
    if (status.hasUpstream) {
        // With three dots git counts the commits found on one side only, HEAD's first: "1\t3"
        // means 1 commit to push and 3 to bring in.
        const QStringList counts{u"rev-list"_s, u"--left-right"_s, u"--count"_s, u"HEAD...@{upstream}"_s};
        const auto [ahead, behind] = aheadBehind(co_await gitOutput(folder, counts));
        status.ahead = ahead;
        status.behind = behind;
    }
    status.detected = co_await detection;
    co_return status;
}

QCoro::Task<void> ProjectState::refreshProject()
{
    const std::optional<QString> folder = projectFolder();
    if (!folder) {
        setProject(std::nullopt);
        co_return;
    }
    // Both are taken before the wait: the pointer tells whether this object survived it, the token
    // whether the product is still the same. The path is compared as well, because the folder can
    // change while the product stays.
    QPointer self(this);
    const CancellationToken productScope = m_state.productScope();
    const ProjectStatus status = co_await readStatus(*folder);
    // A reading of a folder no longer shown has nothing to say.
    if (!self || productScope.isCancelled() || projectFolder() != folder)
        co_return;
    setProject(status);
}

QCoro::Task<void> ProjectState::cloneProject()
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product || !product->githubRepo)
        co_return;
    const QString repo = *product->githubRepo;
    if (!RepoName::isValid(repo)) {
        setProjectError(RepoNameError(repo).message());
        co_return;
    }
    const QUuid productID = product->id;
    // Lives until the coroutine ends, so it covers the refresh too. A call that finds it taken
    // returns without touching what the card shows.
    const auto hold = m_gitRuns.tryHold();
    if (!hold)
        co_return;
    // The remembered value, not projectFolder(): it is compared with the same call after the
    // clone, so a path that has merely vanished from disk doesn't look like a new choice.
    const std::optional<QString> folderBefore = m_state.pm().repoFolder(productID);
    QString name = BuildBrief::slugify(product->name);
    // A product name may leave no usable characters; then "owner/app" gives the folder name
    // "owner-app".
    if (name.isEmpty())
        name = QString(repo).replace(u'/', u'-');
    const QString projects = tavornProjectsFolder();
    // Filled with one two-argument arg() call, so a "%1" inside git's message is not taken for a
    // placeholder.
    const QString failure = u"No he podido bajar %1: %2"_s;

    setProjectWorking(u"Bajando %1 de GitHub…"_s.arg(repo));
    // The clone goes into a folder it makes itself, so that the folder it
    // may remove again is never one that was there before.
    QString destination;
    try {
        destination = makeFreeFolder(projects, name);
    } catch (const Error &error) {
        setProjectError(failure.arg(repo, error.message()));
        setProjectWorking(std::nullopt);
        co_return;
    }
    // Captures copies and not this, so the folder can still be removed after the object is gone.
    const auto removeDestination = [destination, projects] { removeFolderInside(destination, projects); };
    QPointer self(this);
    // The clone goes on for its product; the card it reports on is the
    // selected product's only while that one stays selected.
    const CancellationToken productScope = m_state.productScope();
    // Wider than productScope: selecting another product only silences the card, while the end of
    // the session throws the clone away.
    const CancellationToken session = m_state.sessionScope();
    bool cloned = false;
    // Only the first gh that exists is tried, whether it works or not; its error is dropped and
    // git gets the next attempt. With no gh at all, git clones straight away.
    for (const QString &gh : ghCandidates()) {
        if (!QFileInfo::exists(gh))
            continue;
        try {
            const QStringList arguments{u"repo"_s, u"clone"_s, repo, destination};
            co_await run(gh, arguments);
            cloned = true;
        } catch (const Error &) {
            // What gh left behind would stop git's own clone into the same
            // folder, empty again.
            removeDestination();
            QDir().mkdir(destination);
        }
        break;
    }
    if (!cloned) {
        try {
            const QString address = u"https://%1/%2.git"_s.arg(RepoCheckout::gitHubHost(), repo);
            const QStringList arguments{u"clone"_s, address, destination};
            co_await run(GitEnvironment::program(), arguments);
        } catch (const Error &error) {
            removeDestination();
            if (self && !productScope.isCancelled()) {
                setProjectError(failure.arg(repo, error.message()));
                setProjectWorking(std::nullopt);
            }
            co_return;
        }
    }
    // The object is checked first because everything below reads its members.
    if (!self || session.isCancelled()) {
        removeDestination();
        co_return;
    }
    // The person chose a folder meanwhile: that choice stays, and the clone
    // nobody will use goes.
    if (m_state.pm().repoFolder(productID) != folderBefore) {
        removeDestination();
        setProjectWorking(std::nullopt);
        co_return;
    }
    // Stored before the product check: the folder belongs to the product the clone began for, even
    // if another one is selected now.
    m_state.pm().setRepoFolder(destination, productID);
    if (productScope.isCancelled())
        co_return;
    // The progress text stays until the new status is in, so the card doesn't pass through an idle
    // state with the old one.
    co_await refreshProject();
    if (self && !productScope.isCancelled())
        setProjectWorking(std::nullopt);
}

QCoro::Task<void> ProjectState::syncProject()
{
    const std::optional<QString> folder = projectFolder();
    if (!folder)
        co_return;
    const auto hold = m_gitRuns.tryHold();
    if (!hold)
        co_return;
    setProjectError(std::nullopt);
    setProjectWorking(u"Sincronizando con GitHub…"_s);
    // A copy from before the pull, used below to choose the error message.
    const std::optional<ProjectStatus> known = project();
    QPointer self(this);
    const CancellationToken productScope = m_state.productScope();
    bool failed = false;
    try {
        // With --ff-only git refuses when both sides have new commits, so a sync never creates a
        // merge commit.
        const QStringList pull{u"pull"_s, u"--ff-only"_s, u"--quiet"_s};
        co_await WorkshopState::git(*folder, pull, pullTimeLimit);
    } catch (const Error &) {
        failed = true;
    }
    if (!self || productScope.isCancelled())
        co_return;
    // Only a failure needs to know why.
    std::pair<bool, bool> shape(true, true);
    if (failed)
        shape = co_await repositoryAndUpstream(*folder);
    if (!self)
        co_return;
    const auto [repository, hasUpstream] = shape;
    // The repository is tested first because a folder without one also reports no upstream and
    // would get the wrong sentence.
    if (failed && !repository) {
        setProjectError(u"Esta carpeta no es un repositorio git: no hay nada que sincronizar."_s);
    } else if (failed && !hasUpstream) {
        setProjectError(u"Esta rama aún no sigue ninguna rama de GitHub: no hay con qué sincronizarla."_s);
    } else if (failed) {
        // git's own words would not help here: the sentence says what to do.
        setProjectError(
            known && known->uncommitted > 0
                ? u"Tienes cambios sin guardar en un commit: guárdalos o descártalos y vuelve a sincronizar."_s
                : u"No se puede traer sin mezclar: tu rama y la de GitHub han cambiado las dos. Resuélvelo en "
                  "tu editor."_s);
    }
    // Runs after a failed pull too, since the fetch may have worked and changed the counts.
    co_await refreshProject();
    if (self && !productScope.isCancelled())
        setProjectWorking(std::nullopt);
}

QCoro::Task<QString> ProjectState::run(QString program, QStringList arguments, std::chrono::milliseconds timeLimit)
{
    ProcessRequest request;
    request.program = std::move(program);
    request.arguments = std::move(arguments);
    request.environment = GitEnvironment::quiet();
    request.timeLimit = timeLimit;
    const ProcessResult result = co_await runProcess(std::move(request));
    // A failure to start or a timeout leaves through runProcess's own exceptions; this covers a
    // program that ran and failed.
    if (!result.succeeded()) {
        const std::optional<QString> error = strictUtf8(result.standardError);
        throw BuildError(error ? Text::trimWhitespace(*error) : u"falló"_s);
    }
    // Output that is not valid UTF-8 becomes an empty string and not an error, so an empty result
    // doesn't prove the program printed nothing.
    co_return strictUtf8(result.standardOutput).value_or(QString());
}

QStringList ProjectState::ghCandidates()
{
    return {u"/opt/homebrew/bin/gh"_s, u"/usr/local/bin/gh"_s, u"/usr/bin/gh"_s,
            QDir::homePath() + u"/.local/bin/gh"_s};
}

std::optional<QString> ProjectState::findGh(const QString &claudePath)
{
    for (const QString &gh : ghCandidates()) {
        if (QFileInfo(gh).isExecutable())
            return gh;
    }
    // The fixed places come first; after them the search uses the PATH a Claude Code run would
    // get, which may differ from this process's. If that PATH is empty, findExecutable falls back
    // to this process's own.
    const QStringList path = ClaudeCode::runEnvironment(claudePath).value(u"PATH"_s).split(u':', Qt::SkipEmptyParts);
    const QString found = QStandardPaths::findExecutable(u"gh"_s, path);
    return found.isEmpty() ? std::nullopt : std::optional(found);
}

} // namespace tavorn
