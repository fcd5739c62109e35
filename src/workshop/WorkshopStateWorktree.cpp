// Agent worktrees: a branch and folder of the product's repository apart from
// the person's checkout, for a build or a workshop. Every git command runs as
// a child process the event loop waits on, so the main thread never blocks.
#include "workshop/WorkshopState.h"

#include "app/AppState.h"
#include "platform/Uuid.h"
#include "workshop/BuildError.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavorn {

namespace {

constexpr auto fetchTimeLimit = 1min;
constexpr auto lookTimeLimit = 30s;
// Checking out a large repository takes a while.
constexpr auto addTimeLimit = 10min;

const QString notARepository = u"Esa carpeta no es un repositorio de git."_s;

// Worktrees hold work saved nowhere else: the data folder, which cleaners
// leave alone, not the cache.
QString worktreesFolder(const QUuid &productID)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tavorn/worktrees/"_s
        + Uuid::upper(productID) + u'/';
}

QCoro::Task<bool> succeeds(QString repo, QStringList arguments, std::chrono::milliseconds timeLimit)
{
    try {
        co_await WorkshopState::git(std::move(repo), std::move(arguments), timeLimit);
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<QString> baseOf(QString repo)
{
    try {
        const QStringList arguments{u"symbolic-ref"_s, u"--short"_s, u"refs/remotes/origin/HEAD"_s};
        const QString base = co_await WorkshopState::git(std::move(repo), arguments, lookTimeLimit);
        co_return base.isEmpty() ? u"HEAD"_s : base;
    } catch (const std::exception &) {
        co_return u"HEAD"_s;
    }
}

QString folderOf(const QString &parent, const QString &branch)
{
    return parent + QString(branch).replace(u'/', u'-');
}

// The first name whose branch and folder are both free: another clone of the
// same product (after the code folder moved) may have left a folder of that
// name, which this repository's branches know nothing about.
QCoro::Task<QString> freeBranch(QString repo, QString parent, QString slug)
{
    const QString base = slug.isEmpty() ? u"cambio"_s : slug;
    QString candidate = u"tavorn/"_s + base;
    for (int n = 2;; ++n) {
        const QString folder = folderOf(parent, candidate);
        const bool folderTaken = QFileInfo::exists(folder) || QFileInfo(folder).isSymLink();
        const QStringList exists{u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/"_s + candidate};
        if (!folderTaken && !co_await succeeds(repo, exists, lookTimeLimit))
            co_return candidate;
        candidate = u"tavorn/"_s + base + u'-' + QString::number(n);
    }
}

} // namespace

QCoro::Task<AgentWorktree> WorkshopState::makeAgentWorktree(QString repo, QUuid productID, QString slug)
{
    if (!QFileInfo::exists(QDir(repo).filePath(u".git"_s)))
        throw BuildError(notARepository);
    const QStringList fetch{u"fetch"_s, u"origin"_s, u"--quiet"_s};
    co_await succeeds(repo, fetch, fetchTimeLimit);
    const QString base = co_await baseOf(repo);
    const QString parent = worktreesFolder(productID);
    const QString branch = co_await freeBranch(repo, parent, slug);
    const QString folder = folderOf(parent, branch);
    QDir().mkpath(parent);
    // Without --no-track the branch would follow origin/main, and a plain
    // "git push" under push.default=upstream would go to main.
    const QStringList add{u"worktree"_s, u"add"_s, u"--no-track"_s, u"-b"_s, branch, folder, base};
    try {
        co_await WorkshopState::git(repo, add, addTimeLimit);
    } catch (const BuildError &refusal) {
        if (!refusal.message().isEmpty())
            throw;
        // Some refusals are told on standard output only.
        throw BuildError(refusal.output().isEmpty() ? u"git falló"_s : refusal.output());
    }
    co_return AgentWorktree{folder, branch};
}

} // namespace tavorn
