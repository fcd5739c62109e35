#pragma once

#include "platform/Error.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavorn {

// A folder on this computer with the code of a product's GitHub repository:
// a clone the maker already keeps in one of the usual code folders, or else
// a shallow copy in the cache, brought up to date on every use.
namespace RepoCheckout {

// A git run that failed; carries the last non-empty line git wrote to its
// standard error.
class Failure : public Error
{
public:
    explicit Failure(QString line);
    const QString &line() const { return m_line; }

private:
    QString m_line;
};

// The host in clone addresses, the token's header scope and the search.
QString gitHubHost();

// The folders under the home folder searched for a clone, in order; the
// empty path is the home folder itself.
QStringList codeFolders();

// The first folder up to two levels below a code folder whose .git/config
// names the repository on GitHub (as an https or an ssh remote, any case).
std::optional<QString> findLocal(const QString &fullName, const QString &home);
std::optional<QString> findLocal(const QString &fullName);

// <caches>/Tavorn/repos: the root of the cached copies.
QString cacheRoot();
// Whether the folder lies inside the cache root: a copy of code from GitHub,
// which may be anyone's.
bool holds(const QString &folder);

// The cached copy of the repository, fetched and reset, or cloned afresh.
// Throws RepoNameError for a name that is not owner/name, Failure when the
// clone fails, Error when the cache folder cannot be made. Two calls for one
// repository take turns, in this process and across processes. `token` is
// handed to git only through its environment, for fetching and cloning.
QCoro::Task<QString> cached(QString fullName, std::optional<QString> token, QString gitProgram);
QCoro::Task<QString> cached(QString fullName, std::optional<QString> token);

} // namespace RepoCheckout

} // namespace tavorn
