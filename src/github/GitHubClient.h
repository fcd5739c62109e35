#pragma once

#include "github/GitHubEndpoints.h"
#include "github/GitHubRecords.h"
#include "platform/CancellationToken.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QFile;

namespace tavorn {

class Clock;
class HttpClient;
struct HttpAnswer;

// The reader of GitHub's REST API, made afresh for each action with the token
// of that moment (none: public repositories only). Every call is one GET of
// the first page; nothing is retried or written to GitHub. GitHub's statuses
// become GitHubError sentences that depend on whether the client holds a
// token; network and decoding failures pass through unchanged. A repository
// name RepoName refuses throws RepoNameError before anything is sent.
class GitHubClient
{
public:
    using Query = QMap<QString, QString>; // sent sorted by name

    GitHubClient(std::optional<QString> token, GitHubEndpoints endpoints);

    const std::optional<QString> &token() const { return m_token; }
    const GitHubEndpoints &endpoints() const { return m_endpoints; }
    // A copy whose API reads give up after `timeLimit` without an answer
    // and fail as cancelled once `stop` is cancelled.
    GitHubClient limited(std::chrono::milliseconds timeLimit, CancellationToken stop) const;

    QCoro::Task<GitHubUser> user() const;
    QCoro::Task<QList<GitHubRepo>> repos() const;
    // Published releases only, newest first.
    QCoro::Task<QList<GitHubRelease>> releases(QString repo) const;
    // The full message of each commit between the two references.
    QCoro::Task<QStringList> commits(QString repo, QString from, QString to) const;
    QCoro::Task<GitHubPull> pull(QString repo, qint64 number) const;
    QCoro::Task<QList<GitHubCommit>> commits(QString repo) const;
    QCoro::Task<QList<GitHubPull>> openPulls(QString repo) const;
    QCoro::Task<QHash<QString, qint64>> languages(QString repo) const;
    QCoro::Task<QList<GitHubCheckRun>> checks(QString repo, QString sha) const;
    QCoro::Task<GitHubRepoInfo> repo(QString repo) const;
    // The README's text; nothing when it is not base64 of UTF-8 text.
    QCoro::Task<std::optional<QString>> readme(QString repo) const;
    // Merged pull requests only, newest merge first.
    QCoro::Task<QList<GitHubPull>> mergedPulls(QString repo) const;
    // The repository's code, unpacked by tar into `into` (its earlier
    // content removed first); gives the folder's absolute path. The archive
    // waits in a private temporary file, removed whatever happens; GitHub's
    // redirect to its download host is followed without the token.
    QCoro::Task<QString> download(QString repo, QString into) const;

    // Device-flow sign-in: asks for a device code and a user code...
    static QCoro::Task<GitHubDeviceCode> startDeviceFlow(GitHubEndpoints endpoints, QString clientID);
    // ...then asks for the token once per pause (at least 5 s, +5 s after
    // each "slow_down") until the user approved, refused or the code ran out.
    // Once `stop` is cancelled it asks no more and gives an empty token.
    static QCoro::Task<QString> waitForToken(GitHubEndpoints endpoints, QString clientID, GitHubDeviceCode code,
                                             Clock &clock, CancellationToken stop = {});
    // The pause before the first token request.
    static qint64 firstPause(qint64 interval) { return std::max<qint64>(interval, 5); }
    // Whether a device code's verification address may be opened in the
    // browser: https on GitHub's web host (or the configured web address
    // itself, in a test build).
    static bool isVerificationAddress(const QString &address, const GitHubEndpoints &endpoints);

    // The pieces of the answer handling, shown to tests.
    // Throws the GitHubError for a status outside 200 to 299.
    static void checkStatus(int status, bool rateLimited, bool hasToken);
    static std::optional<QString> readmeText(const GitHubFile &file);
    static QList<GitHubRelease> publishedNewestFirst(QList<GitHubRelease> releases);
    static QList<GitHubPull> mergedNewestFirst(QList<GitHubPull> pulls);

private:
    QCoro::Task<HttpAnswer> fetchArchive(QString repo, QFile &archive) const;
    template <typename Answer>
    static QCoro::Task<Answer> postForm(GitHubEndpoints endpoints, QString path,
                                        QList<std::pair<QString, QString>> form);
    QCoro::Task<QByteArray> get(QString path, Query query = {}) const;

    std::optional<QString> m_token;
    GitHubEndpoints m_endpoints;
    // Shared by copies, alive while any call runs.
    std::shared_ptr<HttpClient> m_http;
    CancellationToken m_stop;
};

} // namespace tavorn
