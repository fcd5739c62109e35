/*
 * Finds a repository's code on disk or makes a copy of it. findLocal() only lists folders and
 * reads their .git/config, without running git. cached() checks the name, takes a lock file, then
 * fetches and resets the copy, or clones it when there is none or the reset fails. Its git runs
 * all go through git(), which reports an unsuccessful run as a Failure; cached() catches that
 * where it has a fallback and otherwise lets it reach the caller.
 */
#include "pm/RepoCheckout.h"

#include "github/RepoName.h"
#include "platform/GitEnvironment.h"
#include "platform/ProcessRun.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavorn::RepoCheckout {

namespace {

// A .git/config is a few hundred bytes; a larger one is not read whole.
constexpr qint64 configLimit = 1'000'000;
constexpr auto networkTimeLimit = std::chrono::minutes(10);
constexpr auto localTimeLimit = std::chrono::minutes(2);

QList<QString> subfolders(const QString &folder)
{
    QList<QString> result;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        result.append(dir.filePath(name));
    return result;
}

std::optional<QString> readConfig(const QString &candidate)
{
    const QString path = candidate + u"/.git/config"_s;
    const QFileInfo info(path);
    // Where .git is itself a file, as in a linked worktree or a submodule, this path does not
    // exist and the folder is passed over.
    if (!info.isFile() || info.size() > configLimit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The read has its own bound, so a file that grows after the size check still cannot exceed
    // the limit.
    return QString::fromUtf8(file.read(configLimit));
}

QString lastNonEmptyLine(const QByteArray &standardError)
{
    const QStringList lines = QString::fromUtf8(standardError).split(u'\n');
    // Searched from the end because output that ends in a line break splits into a last empty
    // element: "a\nfatal: b\n" gives "fatal: b". Without any text the result is empty.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->isEmpty())
            return *line;
    }
    return {};
}

QProcessEnvironment environmentWith(const std::optional<QString> &token)
{
    QProcessEnvironment environment = GitEnvironment::quiet();
    // Without a token the environment stays as quiet() made it. With one, git reads a single extra
    // setting from these variables, so the token appears neither in the arguments nor in the
    // copy's .git/config. The key names the host, which limits the header to requests sent there.
    if (token && !token->isEmpty()) {
        const QByteArray credentials = (u"x-access-token:"_s + *token).toUtf8().toBase64();
        environment.insert(u"GIT_CONFIG_COUNT"_s, u"1"_s);
        environment.insert(u"GIT_CONFIG_KEY_0"_s, u"http.https://%1/.extraheader"_s.arg(gitHubHost()));
        environment.insert(u"GIT_CONFIG_VALUE_0"_s, u"Authorization: Basic "_s + QString::fromLatin1(credentials));
    }
    return environment;
}

// The parameters are taken by value because a coroutine keeps them in its own frame; references
// could dangle while the process runs.
QCoro::Task<void> git(QString gitProgram, QStringList arguments, QString folder, std::optional<QString> token,
                      std::chrono::milliseconds timeLimit)
{
    ProcessRequest request;
    request.program = std::move(gitProgram);
    request.arguments = std::move(arguments);
    request.workingDirectory = std::move(folder);
    request.environment = environmentWith(token);
    request.timeLimit = timeLimit;
    request.keepOutput = false;
    const ProcessResult result = co_await runProcess(std::move(request));
    if (!result.succeeded())
        throw Failure(lastNonEmptyLine(result.standardError));
}

// The copy's folder, refused unless it lies inside the cache root: nothing is
// reset or removed outside it.
QString copyFolder(const QString &fullName)
{
    if (!RepoName::isValid(fullName))
        throw RepoNameError(fullName);
    const QString root = QDir::cleanPath(cacheRoot());
    const QString folder = QDir::cleanPath(root + u'/' + fullName);
    // cleanPath() resolves dots, so "a/.." would give the root itself and fail the first test.
    // "a/." would give root/a, which passes the first test but differs from the path as written
    // and fails the second.
    if (!folder.startsWith(root + u'/') || folder != root + u'/' + fullName)
        throw RepoNameError(fullName);
    return folder;
}

// Waits for the copy's lock; its holder's git runs all have time limits.
QCoro::Task<void> lock(QLockFile &lockFile)
{
    // Only a dead holder makes a lock stale, never its age: a clone may be long.
    lockFile.setStaleLockTime(0);
    // tryLock(0) returns at once and the pause is awaited, so the thread is not blocked while
    // another holder works. LockFailedError means that someone else has the lock; other errors,
    // such as a folder that cannot be written, end the wait with an exception.
    while (!lockFile.tryLock(0)) {
        if (lockFile.error() != QLockFile::LockFailedError)
            throw Error(u"No he podido preparar la copia del repositorio: la carpeta de la caché no se puede usar."_s);
        co_await QCoro::sleepFor(200ms);
    }
}

} // namespace

// The base class is built before m_line, so the text is still intact when the message is put
// together and is moved only afterwards.
Failure::Failure(QString line)
    : Error(u"No he podido bajar el repositorio de GitHub. "_s + line), m_line(std::move(line))
{ }

QString gitHubHost()
{
    return u"github.com"_s;
}

QStringList codeFolders()
{
    // The usual places, with the Spanish names of a Linux desktop's own
    // documents and desktop folders beside their English ones.
    return {u"Documents/Developer"_s,
            u"Developer"_s,
            u"Projects"_s,
            u"Proyectos"_s,
            u"code"_s,
            u"Code"_s,
            u"src"_s,
            u"dev"_s,
            u"GitHub"_s,
            u"Documents/GitHub"_s,
            u"Documents"_s,
            u"Documentos"_s,
            u"Desktop"_s,
            u"Escritorio"_s,
            QString()};
}

std::optional<QString> findLocal(const QString &fullName, const QString &home)
{
    const QString target = fullName.toLower();
    const QString https = gitHubHost() + u'/' + target;
    const QString ssh = gitHubHost() + u':' + target;
    QSet<QString> seen;
    for (const QString &relative : codeFolders()) {
        const QString root = relative.isEmpty() ? home : home + u'/' + relative;
        QList<QString> candidates = subfolders(root);
        // The count is taken before the loop appends to the same list. Reading size() on each turn
        // would descend into the new entries too, and so through the whole tree.
        const qsizetype firstLevel = candidates.size();
        for (qsizetype i = 0; i < firstLevel; ++i)
            candidates.append(subfolders(candidates[i]));
        for (const QString &candidate : std::as_const(candidates)) {
            // The searched folders overlap: Documents/Developer is searched by itself and met
            // again below Documents and below the home folder. Each path has its config read once.
            if (seen.contains(candidate))
                continue;
            seen.insert(candidate);
            const std::optional<QString> config = readConfig(candidate);
            if (!config)
                continue;
            const QString text = config->toLower();
            if (text.contains(https) || text.contains(ssh))
                return candidate;
        }
    }
    return std::nullopt;
}

std::optional<QString> findLocal(const QString &fullName)
{
    return findLocal(fullName, QDir::homePath());
}

QString cacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/Tavorn/repos"_s;
}

bool holds(const QString &folder)
{
    // The added slash keeps a sibling such as repos-old from counting as inside repos; the root
    // itself does not count either. The empty checks matter for canonicalFilePath(), which returns
    // an empty string for a path that does not exist.
    const auto inside = [](const QString &path, const QString &root) {
        return !path.isEmpty() && !root.isEmpty() && path.startsWith(root + u'/');
    };
    const QString root = cacheRoot();
    if (inside(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()), QDir::cleanPath(root)))
        return true;
    // Also through a symbolic link on either side.
    return inside(QFileInfo(folder).canonicalFilePath(), QFileInfo(root).canonicalFilePath());
}

QCoro::Task<QString> cached(QString fullName, std::optional<QString> token, QString gitProgram)
{
    const QString folder = copyFolder(fullName);
    const QString parent = QFileInfo(folder).path();
    if (!QDir().mkpath(parent))
        throw Error(u"No he podido crear la carpeta %1."_s.arg(parent));
    // The lock file stands beside the copy, not in it, so removing the folder does not remove the
    // lock, and git clone does not find its target already occupied.
    QLockFile lockFile(folder + u".lock"_s);
    // lockFile lives in the coroutine's frame, so the lock is held through the git runs below and
    // released when cached() returns or throws.
    co_await lock(lockFile);

    if (QFileInfo::exists(folder + u"/.git"_s)) {
        // Offline, the copy stays as it was last brought up to date.
        QString target = u"FETCH_HEAD"_s;
        // The handlers only choose a target because co_await is not allowed inside a catch block.
        // Any failed fetch, not just a missing network, falls back to HEAD, the commit the copy
        // already stands on.
        try {
            const QStringList fetch{u"fetch"_s, u"--depth"_s, u"1"_s, u"origin"_s};
            co_await git(gitProgram, fetch, folder, token, networkTimeLimit);
        } catch (const Failure &) {
            target = u"HEAD"_s;
        } catch (const TimeoutError &) {
            target = u"HEAD"_s;
        }
        try {
            const QStringList reset{u"reset"_s, u"--hard"_s, target};
            // The reset works on objects already in the copy, so it gets no token and the shorter
            // time limit.
            co_await git(gitProgram, reset, folder, std::nullopt, localTimeLimit);
            co_return folder;
        } catch (const Failure &) { }
        // Reached only when git reported that the reset failed. The copy is taken as unusable and
        // removed, since git clone refuses a folder that is not empty.
        QDir(folder).removeRecursively();
    }

    const QString address = u"https://%1/%2.git"_s.arg(gitHubHost(), fullName);
    const QStringList clone{u"clone"_s, u"--depth"_s, u"1"_s, address, folder};
    // Run from the parent folder, because the copy's own folder is still to be made by the clone.
    co_await git(gitProgram, clone, parent, token, networkTimeLimit);
    co_return folder;
}

QCoro::Task<QString> cached(QString fullName, std::optional<QString> token)
{
    return cached(std::move(fullName), std::move(token), GitEnvironment::program());
}

} // namespace tavorn::RepoCheckout
