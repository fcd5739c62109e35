#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// What the Expo GraphQL client reads: an account's apps and one app's recent
// builds, store submissions and over-the-air updates. Decoded strictly: a
// missing required field, a wrong type or a date the timestamp parser
// refuses fails the whole answer.
struct ExpoApp
{
    QString id;
    QString fullName;
    QString name;

    [[nodiscard]] static ExpoApp fromJson(const QJsonObject &object);
    friend bool operator==(const ExpoApp &, const ExpoApp &) = default;
};

struct ExpoBuild
{
    QString id;
    QString platform;
    QString status;
    std::optional<QString> appVersion;
    std::optional<QString> appBuildVersion;
    std::optional<QString> buildProfile;
    std::optional<QString> distribution;
    QDateTime createdAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> gitCommitMessage;

    [[nodiscard]] static ExpoBuild fromJson(const QJsonObject &object);
    bool isIOS() const { return platform == u"IOS"; }
    QString platformName() const;
    bool running() const;
    bool finished() const { return status == u"FINISHED"; }
    bool failed() const { return status == u"ERRORED"; }
    // "1.4.0 (27)".
    QString version() const;
};

struct ExpoSubmission
{
    struct Built
    {
        std::optional<QString> appVersion;
        std::optional<QString> appBuildVersion;
    };

    QString id;
    QString platform;
    QString status;
    QDateTime createdAt;
    std::optional<QDateTime> completedAt;
    std::optional<Built> submittedBuild;

    [[nodiscard]] static ExpoSubmission fromJson(const QJsonObject &object);
    bool isIOS() const { return platform == u"IOS"; }
    QString storeName() const;
    bool running() const;
    bool finished() const { return status == u"FINISHED"; }
    bool failed() const { return status == u"ERRORED"; }
    QString version() const;
};

struct ExpoUpdate
{
    QString id;
    std::optional<QString> message;
    QDateTime createdAt;
    QString platform;
    QString group;
    std::optional<QString> branch; // the branch's name
    std::optional<QString> runtime; // the runtime's version

    [[nodiscard]] static ExpoUpdate fromJson(const QJsonObject &object);
};

// What was read of one app at one time.
struct ExpoState
{
    QString app; // the app's fullName
    QList<ExpoBuild> builds;
    QList<ExpoSubmission> submissions;
    QList<ExpoUpdate> updates;

    // The latest finished submission of the platform.
    std::optional<ExpoSubmission> lastSubmitted(bool ios) const;
    // The latest store build of the platform, else its latest build.
    std::optional<ExpoBuild> lastBuild(bool ios) const;
};

// "1.4.0 (27)", "1.4.0", "(27)" or empty.
QString expoVersionText(const std::optional<QString> &appVersion, const std::optional<QString> &appBuildVersion);

} // namespace tavorn
