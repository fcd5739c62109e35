/*
 * Turns each GitHub read into one GET and decodes the JSON body into records. The public
 * coroutines build a path and query and await get(), which adds the token if there is one, sends
 * through the shared HTTP client and turns a bad status into an error before anything is decoded.
 * Releases and merged pulls are then filtered and sorted here. Downloading code goes another way:
 * fetchArchive() writes the tarball to a file through HTTP clients of its own, and tar unpacks it.
 */
#include "github/GitHubClient.h"

#include "backend/QueryString.h"
#include "github/GitHubError.h"
#include "github/RepoName.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/ProcessRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// GitHub's JSON answers are small; a larger body is no answer of theirs.
constexpr qint64 maxAnswerBytes = 32LL * 1024 * 1024;

constexpr auto tarTimeLimit = std::chrono::minutes(10);

// The token goes with every request: by default redirects stay on GitHub's
// origin.
std::shared_ptr<HttpClient> makeHttp(const GitHubEndpoints &endpoints,
                                     HttpRules::Redirects redirects = HttpRules::Redirects::sameOrigin,
                                     std::optional<qint64> maxBytes = maxAnswerBytes,
                                     std::chrono::milliseconds idleTimeout = std::chrono::seconds(60))
{
    HttpRules rules{.allowLoopbackHttp = endpoints.allowLoopbackHttp,
                    .redirects = redirects,
                    .idleTimeout = idleTimeout,
                    .maxBytes = maxBytes};
    // Deleted later: the last copy may go while its reply's signal runs.
    return std::shared_ptr<HttpClient>(new HttpClient(rules), [](HttpClient *http) { http->deleteLater(); });
}

// Every call names its repository: one RepoName refuses never reaches a
// request's path.
QString checkedRepo(const QString &repo)
{
    // Callers are coroutines, so this exception is kept in their task and reaches whoever awaits
    // it.
    if (!RepoName::isValid(repo))
        throw RepoNameError(repo);
    return repo;
}

// Whatever is at `path` goes: a folder with its content, or a file or
// link (never followed).
void removeEntry(const QString &path)
{
    // For a link whose target is gone exists() is false, so isSymLink() is asked first; otherwise
    // such a link would stay behind.
    const QFileInfo entry(path);
    if (entry.isSymLink() || (entry.exists() && !entry.isDir()))
        QFile::remove(path);
    else if (entry.isDir())
        QDir(path).removeRecursively();
}

// The path is cut at every slash and appended piece by piece: "repos/acme/app/releases" gives four
// pieces. A reference such as "feature/x" therefore becomes two.
QUrl address(const QUrl &base, const QString &path, const GitHubClient::Query &query)
{
    const QUrl url = QueryString::appendingPath(base, path.split(u'/', Qt::SkipEmptyParts));
    QueryString::Items items; // QMap keeps its names sorted
    for (auto it = query.constBegin(); it != query.constEnd(); ++it)
        items.append({it.key(), it.value()});
    return QueryString::withQuery(url, items);
}

QJsonArray parseArray(const QByteArray &body)
{
    return Json::parseArray(body);
}

// The sort is stable, so items with equal dates keep GitHub's order. The date is dereferenced
// unchecked: callers must first remove the items that have none.
template <typename Item, typename DateOf> QList<Item> newestFirst(QList<Item> items, DateOf dateOf)
{
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) { return *dateOf(a) > *dateOf(b); });
    return items;
}

// Queries are made outside the coroutines: g++ 12 cannot keep a braced list
// in a coroutine frame.
GitHubClient::Query perPage(int size)
{
    return {{u"per_page"_s, QString::number(size)}};
}

GitHubClient::Query reposQuery()
{
    return {{u"per_page"_s, u"100"_s}, {u"sort"_s, u"pushed"_s}};
}

GitHubClient::Query openQuery()
{
    return {{u"per_page"_s, u"20"_s}, {u"state"_s, u"open"_s}};
}

// GitHub has no state for merged pulls, and "closed" includes those closed without merging.
// mergedNewestFirst() drops these afterwards, so fewer than 60 may remain. Sorting by update is
// only an approximation of merge order, hence the second sort there.
GitHubClient::Query mergedQuery()
{
    return {
        {u"direction"_s, u"desc"_s}, {u"per_page"_s, u"60"_s}, {u"sort"_s, u"updated"_s}, {u"state"_s, u"closed"_s}};
}

} // namespace

// Only this function sets the flag behind isUnauthorized(); the public constructor leaves it
// false, so callers can tell a refused token from other failures without reading the sentence.
GitHubError GitHubError::unauthorized()
{
    return GitHubError(u"GitHub ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s, true);
}

GitHubClient::GitHubClient(std::optional<QString> token, GitHubEndpoints endpoints)
    : m_token(std::move(token)), m_endpoints(std::move(endpoints)), m_http(makeHttp(m_endpoints))
{ }

// The copy gets an HTTP client of its own, so the time limit does not touch the original, which
// shares its client with plain copies. download() ignores both the limit and the stop token,
// because fetchArchive() makes its own clients.
GitHubClient GitHubClient::limited(std::chrono::milliseconds timeLimit, CancellationToken stop) const
{
    GitHubClient copy = *this;
    copy.m_http = makeHttp(m_endpoints, HttpRules::Redirects::sameOrigin, maxAnswerBytes, timeLimit);
    copy.m_stop = std::move(stop);
    return copy;
}

// A 403 counts as a rate limit only when no requests remain: with "x-ratelimit-remaining" at 0 the
// user is asked to wait, with 12 left the generic sentence shows 403. A 429 needs no such proof.
// GitHub also answers 404 for private repositories the caller may not see, so that sentence
// mentions access or connecting. Redirects that were not followed end in the generic error too.
void GitHubClient::checkStatus(int status, bool rateLimited, bool hasToken)
{
    if (status >= 200 && status <= 299)
        return;
    if (status == 401)
        throw GitHubError::unauthorized();
    if ((status == 403 && rateLimited) || status == 429) {
        throw GitHubError(hasToken ? u"GitHub ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s
                                   : u"GitHub limita las consultas sin conectar. Conecta tu cuenta para seguir."_s);
    }
    if (status == 404) {
        throw GitHubError(hasToken ? u"No encuentro ese repositorio o tu cuenta no tiene acceso."_s
                                   : u"No encuentro ese repositorio. Si es privado, conecta tu cuenta de GitHub."_s);
    }
    throw GitHubError(u"GitHub ha respondido con un error (%1)."_s.arg(status));
}

QCoro::Task<QByteArray> GitHubClient::get(QString path, Query query) const
{
    // The HTTP client is held by the coroutine itself, and hasToken is copied below, so no member
    // is read once the request has been awaited.
    const std::shared_ptr<HttpClient> http = m_http;
    QNetworkRequest request(address(m_endpoints.api, path, query));
    request.setTransferTimeout(60'000);
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
    request.setRawHeader("User-Agent", "Tavorn");
    if (m_token)
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    const bool hasToken = m_token.has_value();
    const HttpAnswer answer = co_await http->send(std::move(request), "GET", {}, m_stop);
    // The status is judged before the body is returned, so decoders never mistake GitHub's error
    // object for a record.
    checkStatus(answer.status, answer.header("x-ratelimit-remaining") == "0", hasToken);
    co_return answer.body;
}

QCoro::Task<GitHubUser> GitHubClient::user() const
{
    co_return GitHubUser::fromJson(Json::parseObject(co_await get(u"user"_s)));
}

QCoro::Task<QList<GitHubRepo>> GitHubClient::repos() const
{
    const QByteArray body = co_await get(u"user/repos"_s, reposQuery());
    co_return decodeGitHubList<GitHubRepo>(parseArray(body));
}

QCoro::Task<QList<GitHubRelease>> GitHubClient::releases(QString repo) const
{
    // The page size counts drafts too, and these are removed afterwards, so the result may hold
    // fewer than 30 releases.
    const QByteArray body = co_await get(u"repos/%1/releases"_s.arg(checkedRepo(repo)), perPage(30));
    co_return publishedNewestFirst(decodeGitHubList<GitHubRelease>(parseArray(body)));
}

QCoro::Task<QStringList> GitHubClient::commits(QString repo, QString from, QString to) const
{
    // GitHub's comparison lists the commits that the second reference has and the first lacks, so
    // swapping the two gives a different answer.
    const QByteArray body = co_await get(u"repos/%1/compare/%2...%3"_s.arg(checkedRepo(repo), from, to));
    co_return GitHubComparison::fromJson(Json::parseObject(body)).messages;
}

QCoro::Task<GitHubPull> GitHubClient::pull(QString repo, qint64 number) const
{
    co_return GitHubPull::fromJson(
        Json::parseObject(co_await get(u"repos/%1/pulls/%2"_s.arg(checkedRepo(repo)).arg(number))));
}

QCoro::Task<QList<GitHubCommit>> GitHubClient::commits(QString repo) const
{
    const QByteArray body = co_await get(u"repos/%1/commits"_s.arg(checkedRepo(repo)), perPage(15));
    co_return decodeGitHubList<GitHubCommit>(parseArray(body));
}

QCoro::Task<QList<GitHubPull>> GitHubClient::openPulls(QString repo) const
{
    const QByteArray body = co_await get(u"repos/%1/pulls"_s.arg(checkedRepo(repo)), openQuery());
    co_return decodeGitHubList<GitHubPull>(parseArray(body));
}

QCoro::Task<QHash<QString, qint64>> GitHubClient::languages(QString repo) const
{
    // GitHub answers with one object, language names as keys and byte counts as values, for
    // example "C++" with 5120.
    const QJsonObject object = Json::parseObject(co_await get(u"repos/%1/languages"_s.arg(checkedRepo(repo))));
    QHash<QString, qint64> bytes;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        bytes.insert(it.key(), Json::decodeValue<qint64>(it.value(), it.key()));
    co_return bytes;
}

QCoro::Task<QList<GitHubCheckRun>> GitHubClient::checks(QString repo, QString sha) const
{
    // Unlike the other lists, check runs come wrapped in an object, so the array is taken from its
    // "check_runs" member.
    const QByteArray body = co_await get(u"repos/%1/commits/%2/check-runs"_s.arg(checkedRepo(repo), sha), perPage(50));
    co_return decodeGitHubList<GitHubCheckRun>(Json::required<QJsonArray>(Json::parseObject(body), u"check_runs"_s));
}

QCoro::Task<GitHubRepoInfo> GitHubClient::repo(QString repo) const
{
    co_return GitHubRepoInfo::fromJson(Json::parseObject(co_await get(u"repos/%1"_s.arg(checkedRepo(repo)))));
}

QCoro::Task<std::optional<QString>> GitHubClient::readme(QString repo) const
{
    co_return readmeText(
        GitHubFile::fromJson(Json::parseObject(co_await get(u"repos/%1/readme"_s.arg(checkedRepo(repo))))));
}

QCoro::Task<QList<GitHubPull>> GitHubClient::mergedPulls(QString repo) const
{
    const QByteArray body = co_await get(u"repos/%1/pulls"_s.arg(checkedRepo(repo)), mergedQuery());
    co_return mergedNewestFirst(decodeGitHubList<GitHubPull>(parseArray(body)));
}

QCoro::Task<HttpAnswer> GitHubClient::fetchArchive(QString repo, QFile &archive) const
{
    // The first answer is GitHub's redirect to its download host, which
    // takes no token: the redirect is followed by hand, without it.
    const std::shared_ptr<HttpClient> api = makeHttp(m_endpoints, HttpRules::Redirects::none, std::nullopt);
    QNetworkRequest request(address(m_endpoints.api, u"repos/%1/tarball"_s.arg(repo), {}));
    request.setTransferTimeout(60'000);
    request.setRawHeader("User-Agent", "Tavorn");
    if (m_token)
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    // Kept before the request is moved away, because a relative Location header is resolved
    // against it.
    const QUrl from = request.url();
    HttpAnswer answer = co_await api->download(std::move(request), archive);
    const QByteArray location = answer.header("location");
    // Anything but a redirect with a target goes back as it is; download() judges the status.
    if (answer.status < 300 || answer.status > 399 || location.isEmpty())
        co_return answer;
    // The redirect's own body may already be in the file. Both the position and the size go back
    // to zero so that the archive starts at its first byte.
    archive.seek(0);
    archive.resize(0);
    const std::shared_ptr<HttpClient> plain = makeHttp(m_endpoints, HttpRules::Redirects::noLessSafe, std::nullopt);
    // The header is already percent-encoded, so it is parsed as such; its query must reach the
    // download host unchanged.
    QNetworkRequest next(from.resolved(QUrl::fromEncoded(location, QUrl::StrictMode)));
    next.setTransferTimeout(60'000);
    next.setRawHeader("User-Agent", "Tavorn");
    co_return co_await plain->download(std::move(next), archive);
}

QCoro::Task<QString> GitHubClient::download(QString repo, QString into) const
{
    // fetchArchive() puts the name into its path unchecked and relies on this call, which also
    // comes before any file is made.
    checkedRepo(repo);
    // The file belongs to this coroutine's frame and is deleted with it, so it has to stay in
    // scope until tar has finished reading.
    QTemporaryFile archive(QDir::temp().filePath(u"tavorn-repo-XXXXXX.tar.gz"_s));
    if (!archive.open())
        throw Error(u"No se ha podido preparar la descarga del código: %1"_s.arg(archive.errorString()));
    const HttpAnswer answer = co_await fetchArchive(repo, archive);
    // tar opens the file by name in another process, so bytes still in this object's buffer must
    // be written out first.
    if (answer.status != 200 || !archive.flush())
        throw GitHubError(u"No he podido bajar el código de %1 de GitHub."_s.arg(repo));

    // The earlier folder goes only after the whole archive has arrived: a failed download leaves
    // it untouched. The path is made absolute so that tar and the caller mean the same folder.
    const QString folder = QDir(into).absolutePath();
    removeEntry(folder);
    if (!QDir().mkpath(folder))
        throw Error(u"No se ha podido crear la carpeta %1."_s.arg(folder));
    ProcessRequest tar;
    tar.program = u"/usr/bin/tar"_s;
    // GitHub wraps the code in a single top folder. Stripping one component turns
    // "acme-app-1a2b/src/main.c" into "src/main.c" directly under the target folder.
    tar.arguments = QStringList{u"-xzf"_s, archive.fileName(), u"-C"_s, folder, u"--strip-components"_s, u"1"_s};
    tar.timeLimit = tarTimeLimit;
    tar.keepOutput = false;
    const ProcessResult result = co_await runProcess(std::move(tar));
    if (!result.succeeded())
        throw GitHubError(u"No he podido abrir el código de %1."_s.arg(repo));
    co_return folder;
}

std::optional<QString> GitHubClient::readmeText(const GitHubFile &file)
{
    if (file.encoding != u"base64"_s)
        return std::nullopt;
    // toLatin1() replaces characters it cannot hold. Converting back and comparing refuses such
    // content instead of decoding altered text.
    QByteArray content = file.content.toLatin1();
    if (QString::fromLatin1(content) != file.content)
        return std::nullopt;
    // GitHub breaks its base64 into lines, and the strict decoding below would reject the
    // newlines.
    content.replace('\n', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(content, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a multi-byte character cut off at the end an error; otherwise the decoder
    // would hold its bytes back, waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QList<GitHubRelease> GitHubClient::publishedNewestFirst(QList<GitHubRelease> releases)
{
    // Removing releases without a date is also what makes the dereference in newestFirst() valid.
    releases.removeIf([](const GitHubRelease &release) { return release.draft || !release.publishedAt; });
    return newestFirst(std::move(releases), [](const GitHubRelease &release) { return release.publishedAt; });
}

QList<GitHubPull> GitHubClient::mergedNewestFirst(QList<GitHubPull> pulls)
{
    // A pull closed without merging has no mergedAt; it must go before the sort reads that date.
    pulls.removeIf([](const GitHubPull &pull) { return !pull.mergedAt; });
    return newestFirst(std::move(pulls), [](const GitHubPull &pull) { return pull.mergedAt; });
}

} // namespace tavorn
