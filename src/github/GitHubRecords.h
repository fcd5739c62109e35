#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// GitHub's JSON answers as records. They are only ever decoded: a required
// key that is missing, null or of another type, or a date that is not an
// ISO 8601 date and time with a zone, fails the whole answer with
// Json::DecodeError. Keys the records do not name are ignored.
namespace tavorn {

using namespace Qt::StringLiterals;

struct GitHubUser
{
    QString login;

    static GitHubUser fromJson(const QJsonObject &object);
};

struct GitHubRepo
{
    qint64 id = 0;
    QString fullName;
    bool isPrivate = false;

    static GitHubRepo fromJson(const QJsonObject &object);
    friend bool operator==(const GitHubRepo &, const GitHubRepo &) = default;
};

struct GitHubRepoInfo
{
    QString fullName;
    std::optional<QString> description;
    std::optional<QString> homepage;
    QString htmlUrl;
    std::optional<QStringList> topics;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> pushedAt;

    static GitHubRepoInfo fromJson(const QJsonObject &object);
};

// The README answer: the file's content in the named encoding.
struct GitHubFile
{
    QString content;
    QString encoding;

    static GitHubFile fromJson(const QJsonObject &object);
};

struct GitHubRelease
{
    qint64 id = 0;
    QString tagName;
    std::optional<QString> name;
    std::optional<QString> body;
    bool draft = false;
    bool prerelease = false;
    std::optional<QDateTime> publishedAt;
    QString htmlUrl;

    static GitHubRelease fromJson(const QJsonObject &object);
};

// The commits between two references, of which only the messages are read.
struct GitHubComparison
{
    QStringList messages;

    static GitHubComparison fromJson(const QJsonObject &object);
};

struct GitHubPull
{
    qint64 number = 0;
    QString title;
    std::optional<QString> body;
    QString htmlUrl;
    QStringList labels; // the labels' names
    QString headRef; // the branch it comes from
    std::optional<QDateTime> mergedAt;
    std::optional<QDateTime> createdAt;
    std::optional<bool> draft; // absent is neither true nor false
    std::optional<QString> userLogin;

    static GitHubPull fromJson(const QJsonObject &object);
};

struct GitHubCommit
{
    QString sha;
    QString htmlUrl;
    QString message;
    // The git author, when the answer has one.
    bool hasGitAuthor = false;
    std::optional<QString> gitAuthorName;
    std::optional<QDateTime> gitAuthorDate;
    // The GitHub account matched to the git author, when there is one.
    std::optional<QString> authorLogin;

    static GitHubCommit fromJson(const QJsonObject &object);

    const QString &id() const { return sha; }
    // The first non-empty line of the message, untrimmed; empty when none.
    QString title() const;
    std::optional<QDateTime> date() const { return gitAuthorDate; }
    // The matched account's login, else the git author's name, else empty.
    QString who() const;
};

struct GitHubCheckRun
{
    QString name;
    QString status;
    std::optional<QString> conclusion;
    std::optional<QString> htmlUrl;

    static GitHubCheckRun fromJson(const QJsonObject &object);

    bool failed() const;
    // Any status but "completed", known or not, counts as running.
    bool running() const { return status != u"completed"_s; }
};

// The answer that starts the device flow; every field is required.
struct GitHubDeviceCode
{
    QString deviceCode;
    QString userCode;
    QString verificationUri;
    qint64 expiresIn = 0;
    qint64 interval = 0;

    static GitHubDeviceCode fromJson(const QJsonObject &object);
};

// One answer of the token endpoint while the device flow waits; every object
// decodes, also one with neither key.
struct GitHubTokenAnswer
{
    std::optional<QString> accessToken;
    std::optional<QString> error;

    static GitHubTokenAnswer fromJson(const QJsonObject &object);
};

// Decodes every element of a list answer; one bad element fails the list.
template <typename Record> QList<Record> decodeGitHubList(const QJsonArray &array);

} // namespace tavorn
