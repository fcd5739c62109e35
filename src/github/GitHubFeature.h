#pragma once

#include "app/Observed.h"
#include "github/GitHubClient.h"
#include "github/GitHubEndpoints.h"
#include "github/GitHubRecords.h"
#include "model/LocalPage.h"
#include "model/PageSummary.h"
#include "model/Product.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class Configuration;

// GitHub on this machine: the connected account (kept by ConnectionsState,
// its token in the keychain item "github"), each product's linked
// repository, the release checks that turn new releases into version pages,
// and the overview page written once from a repository.
class GitHubFeature final : public QObject
{
    Q_OBJECT
public:
    using TextByProduct = QHash<QUuid, QString>;
    using DateByProduct = QHash<QUuid, QDateTime>;

    explicit GitHubFeature(AppState &state);

    TAVORN_OBSERVED(bool, gitHubChecking, setGitHubChecking, false);
    TAVORN_OBSERVED(TextByProduct, gitHubNotes, setGitHubNotes);
    TAVORN_OBSERVED(TextByProduct, gitHubErrors, setGitHubErrors);
    // Spaces the checks of each product.
    TAVORN_STORED(DateByProduct, gitHubCheckedAt, setGitHubCheckedAt);

    // Notes, errors and check times belong to the signed-in user.
    void forgetSession();

    // Where GitHub is; tests point it at tavorn-services.
    const GitHubEndpoints &endpoints() const { return m_endpoints; }
    void setEndpoints(GitHubEndpoints endpoints) { m_endpoints = std::move(endpoints); }
    // A client with the token of this moment (none: public repositories only).
    GitHubClient client() const;

    // The OAuth app's client id of the configuration, trimmed of spaces and
    // tabs; empty when none is set.
    static QString gitHubClientID(const Configuration &configuration);
    static QString gitHubClientID();

    // Tests the token against GitHub, stores it with the account's login and
    // waits for a forced release check. A blank token does nothing; a
    // failure throws and keeps the earlier connection.
    QCoro::Task<void> connectGitHub(QString token);
    QCoro::Task<QList<GitHubRepo>> gitHubRepos();
    // "owner/name" from a web address, an SSH remote or the reference
    // itself; nothing for anything else, and for "." or ".." as a part.
    static std::optional<QString> repoName(const QString &text, const QString &host = u"github.com"_s);
    // Links the repository to the product (after checking GitHub can read
    // it), or unlinks it with nothing; a link then runs a forced release
    // check and writes the overview page.
    QCoro::Task<void> setGitHubRepo(std::optional<QString> repo, QUuid productID);
    // The name a provisionally named product takes from its repository: the
    // last piece of owner/name, dashes and underscores as spaces, the first
    // letter upper case ("octo-org/my-cool_app" gives "My cool app").
    static QString productName(const QString &repo);

    // Turns new releases of the linked repositories into version pages, at
    // most every 600 s per product unless forced. A forced call during a
    // running pass runs one more pass after it and returns when that ends.
    // Never throws.
    QCoro::Task<void> checkGitHub(bool force);

    // Writes the version page of one release; gives its name, or nothing
    // when no new page was written.
    QCoro::Task<std::optional<QString>> importRelease(GitHubRelease release, std::optional<GitHubRelease> previous,
                                                      QString repo, QUuid productID, bool history, GitHubClient gitHub);

    // The selected product's overview page, when this machine has it: the
    // page written from its repository, else its first guide titled
    // "Visión general".
    std::optional<PageSummary> overviewPage() const;
    std::optional<PageSummary> overviewPage(const QUuid &productID) const;
    // Writes the product's overview page from its repository once; gives the
    // page's id, or nothing when nothing was written. Never throws.
    QCoro::Task<std::optional<QUuid>> writeOverview(QUuid productID);

Q_SIGNALS:
    void gitHubCheckingChanged();
    void gitHubNotesChanged();
    void gitHubErrorsChanged();
    // After the last queued pass of a release check.
    void checksEnded();

private:
    QCoro::Task<void> runPass(bool force);
    QCoro::Task<void> checkProduct(GitHubClient gitHub, Product product, QDateTime now);
    void finish(const QList<LocalPage> &specs);
    void setNote(const QUuid &productID, std::optional<QString> note);
    void setError(const QUuid &productID, std::optional<QString> error);

    AppState &m_state;
    GitHubEndpoints m_endpoints;
    bool m_passQueued = false;
};

} // namespace tavorn
