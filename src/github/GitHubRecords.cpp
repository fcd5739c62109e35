/*
 * Turns GitHub's JSON answers into the plain records that the release check and the overview page
 * work with. A caller hands one object to a record's fromJson, or a whole array to
 * decodeGitHubList, which calls fromJson for each element. The fields are read through the Json
 * helpers and the dates through optionalDate, and a failure at any depth leaves as an exception,
 * so the caller gets a complete record or none. No state is kept between calls. The few methods
 * that are not decoders only pick from fields already read.
 */
#include "github/GitHubRecords.h"

#include "platform/Dates.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// No text under the key gives nothing, while text that does not parse throws. The two stay apart,
// so a broken date is not taken for an absent one.
std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key)
{
    const std::optional<QString> text = Json::optional<QString>(object, key);
    if (!text)
        return std::nullopt;
    std::optional<QDateTime> date = IsoDate::parse(*text);
    if (!date)
        throw Json::DecodeError(u"la fecha de «%1» no es válida"_s.arg(key));
    return date;
}

// An array element has no key of its own, so the callers pass the array's name, or "elemento" for
// a top-level list, to have a name for the decoder.
QJsonObject object(const QJsonValue &value, const QString &key)
{
    return Json::decodeValue<QJsonObject>(value, key);
}

} // namespace

// The order of the answer is kept, which the release check relies on when it takes the first
// release as the newest. An empty array gives an empty list.
template <typename Record> QList<Record> decodeGitHubList(const QJsonArray &array)
{
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array)
        records.append(Record::fromJson(object(element, u"elemento"_s)));
    return records;
}

// The template's body is in this source file and not in the header, so other files can link only
// against the record types listed here. A new list type needs its own line.
template QList<GitHubRepo> decodeGitHubList<GitHubRepo>(const QJsonArray &);
template QList<GitHubRelease> decodeGitHubList<GitHubRelease>(const QJsonArray &);
template QList<GitHubPull> decodeGitHubList<GitHubPull>(const QJsonArray &);
template QList<GitHubCommit> decodeGitHubList<GitHubCommit>(const QJsonArray &);
template QList<GitHubCheckRun> decodeGitHubList<GitHubCheckRun>(const QJsonArray &);

GitHubUser GitHubUser::fromJson(const QJsonObject &o)
{
    return {Json::required<QString>(o, u"login"_s)};
}

GitHubRepo GitHubRepo::fromJson(const QJsonObject &o)
{
    // The values fill the struct by position, so their order must follow the order of its fields.
    return {Json::required<qint64>(o, u"id"_s), Json::required<QString>(o, u"full_name"_s),
            Json::required<bool>(o, u"private"_s)};
}

GitHubRepoInfo GitHubRepoInfo::fromJson(const QJsonObject &o)
{
    GitHubRepoInfo info;
    info.fullName = Json::required<QString>(o, u"full_name"_s);
    info.description = Json::optional<QString>(o, u"description"_s);
    info.homepage = Json::optional<QString>(o, u"homepage"_s);
    info.htmlUrl = Json::required<QString>(o, u"html_url"_s);
    // Kept optional, so an answer without topics differs from one with an empty list.
    info.topics = Json::optional<QStringList>(o, u"topics"_s);
    info.createdAt = optionalDate(o, u"created_at"_s);
    info.pushedAt = optionalDate(o, u"pushed_at"_s);
    return info;
}

GitHubFile GitHubFile::fromJson(const QJsonObject &o)
{
    // Both fields are strings: swapping them would still compile and would mix up text and
    // encoding.
    return {Json::required<QString>(o, u"content"_s), Json::required<QString>(o, u"encoding"_s)};
}

GitHubRelease GitHubRelease::fromJson(const QJsonObject &o)
{
    GitHubRelease release;
    release.id = Json::required<qint64>(o, u"id"_s);
    release.tagName = Json::required<QString>(o, u"tag_name"_s);
    release.name = Json::optional<QString>(o, u"name"_s);
    release.body = Json::optional<QString>(o, u"body"_s);
    release.draft = Json::required<bool>(o, u"draft"_s);
    release.prerelease = Json::required<bool>(o, u"prerelease"_s);
    // May be absent; importRelease then writes the current time as the publication date.
    release.publishedAt = optionalDate(o, u"published_at"_s);
    release.htmlUrl = Json::required<QString>(o, u"html_url"_s);
    return release;
}

GitHubComparison GitHubComparison::fromJson(const QJsonObject &o)
{
    GitHubComparison comparison;
    for (const QJsonValue &element : Json::required<QJsonArray>(o, u"commits"_s)) {
        // The message is one level down, at commits[i].commit.message, so each element is opened
        // twice.
        const QJsonObject commit = Json::required<QJsonObject>(object(element, u"commits"_s), u"commit"_s);
        comparison.messages.append(Json::required<QString>(commit, u"message"_s));
    }
    return comparison;
}

GitHubPull GitHubPull::fromJson(const QJsonObject &o)
{
    GitHubPull pull;
    pull.number = Json::required<qint64>(o, u"number"_s);
    pull.title = Json::required<QString>(o, u"title"_s);
    pull.body = Json::optional<QString>(o, u"body"_s);
    pull.htmlUrl = Json::required<QString>(o, u"html_url"_s);
    for (const QJsonValue &label : Json::required<QJsonArray>(o, u"labels"_s))
        pull.labels.append(Json::required<QString>(object(label, u"labels"_s), u"name"_s));
    // The branch name matters beyond display: importRelease searches it for page codes, together
    // with the title and the body.
    pull.headRef = Json::required<QString>(Json::required<QJsonObject>(o, u"head"_s), u"ref"_s);
    pull.mergedAt = optionalDate(o, u"merged_at"_s);
    pull.createdAt = optionalDate(o, u"created_at"_s);
    pull.draft = Json::optional<bool>(o, u"draft"_s);
    // A pull request without a user is accepted, but a user object without a login fails the whole
    // record.
    if (const std::optional<QJsonObject> user = Json::optional<QJsonObject>(o, u"user"_s))
        pull.userLogin = Json::required<QString>(*user, u"login"_s);
    return pull;
}

GitHubCommit GitHubCommit::fromJson(const QJsonObject &o)
{
    GitHubCommit commit;
    commit.sha = Json::required<QString>(o, u"sha"_s);
    commit.htmlUrl = Json::required<QString>(o, u"html_url"_s);
    const QJsonObject inner = Json::required<QJsonObject>(o, u"commit"_s);
    commit.message = Json::required<QString>(inner, u"message"_s);
    // The answer has two authors: this one, inside the inner commit, is the git identity, and the
    // outer one read below is the GitHub account.
    if (const std::optional<QJsonObject> author = Json::optional<QJsonObject>(inner, u"author"_s)) {
        // Set even when name and date are both absent, so an author object with neither still
        // differs from no author.
        commit.hasGitAuthor = true;
        commit.gitAuthorName = Json::optional<QString>(*author, u"name"_s);
        commit.gitAuthorDate = optionalDate(*author, u"date"_s);
    }
    if (const std::optional<QJsonObject> account = Json::optional<QJsonObject>(o, u"author"_s))
        commit.authorLogin = Json::required<QString>(*account, u"login"_s);
    return commit;
}

QString GitHubCommit::title() const
{
    // For a message "\n\nFix login\nDetails" this gives "Fix login". A line of spaces is not empty
    // and would be returned as it is.
    for (const QStringView line : QStringView(message).split(u'\n')) {
        if (!line.isEmpty())
            return line.toString();
    }
    return {};
}

QString GitHubCommit::who() const
{
    if (authorLogin)
        return *authorLogin;
    return gitAuthorName.value_or(QString());
}

GitHubCheckRun GitHubCheckRun::fromJson(const QJsonObject &o)
{
    return {Json::required<QString>(o, u"name"_s), Json::required<QString>(o, u"status"_s),
            Json::optional<QString>(o, u"conclusion"_s), Json::optional<QString>(o, u"html_url"_s)};
}

bool GitHubCheckRun::failed() const
{
    static const QStringList failures{u"failure"_s, u"timed_out"_s, u"action_required"_s, u"startup_failure"_s};
    // A run without a conclusion is looked up as an empty string, which is not in the list, so it
    // does not count as failed. Neither does a conclusion outside these four, such as "cancelled".
    return failures.contains(conclusion.value_or(QString()));
}

GitHubDeviceCode GitHubDeviceCode::fromJson(const QJsonObject &o)
{
    // Three strings and then two integers, again by position: a swap within either group would go
    // unnoticed by the compiler.
    return {Json::required<QString>(o, u"device_code"_s), Json::required<QString>(o, u"user_code"_s),
            Json::required<QString>(o, u"verification_uri"_s), Json::required<qint64>(o, u"expires_in"_s),
            Json::required<qint64>(o, u"interval"_s)};
}

GitHubTokenAnswer GitHubTokenAnswer::fromJson(const QJsonObject &o)
{
    return {Json::optional<QString>(o, u"access_token"_s), Json::optional<QString>(o, u"error"_s)};
}

} // namespace tavorn
