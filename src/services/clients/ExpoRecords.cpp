/*
 * Decodes Expo's apps, builds, submissions and updates from JSON and answers questions about them,
 * such as which build is the latest for a platform. The decoders throw a DecodeError for a missing
 * required member or an unreadable date, which the caller has to handle, while absent optional
 * members stay empty. The lookups on ExpoState filter first and then choose by creation date, so
 * list order matters only for ties.
 */
#include "services/clients/ExpoRecords.h"

#include "model/ServerDate.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QDateTime dateOf(const QJsonObject &object, const QString &key)
{
    const QString text = Json::required<QString>(object, key);
    const std::optional<QDateTime> date = ServerDate::parse(text);
    // An unreadable date raises the same error type as a failed member read, so callers need a
    // single catch.
    if (!date)
        throw Json::DecodeError(text);
    return *date;
}

std::optional<QDateTime> optionalDateOf(const QJsonObject &object, const QString &key)
{
    // The date may be absent, but one that is present has to parse; a malformed one still throws.
    if (!Json::optional<QString>(object, key))
        return std::nullopt;
    return dateOf(object, key);
}

// The latest by createdAt, the first in list order winning a tie.
template <typename T> std::optional<T> latest(const QList<T> &items)
{
    std::optional<T> candidate;
    for (const T &item : items) {
        if (!candidate || candidate->createdAt < item.createdAt)
            candidate = item;
    }
    return candidate;
}

} // namespace

QString expoVersionText(const std::optional<QString> &appVersion, const std::optional<QString> &appBuildVersion)
{
    // "1.2" and "45" give "1.2 (45)", "45" alone gives "(45)", and neither gives an empty string.
    QStringList parts;
    if (appVersion)
        parts.append(*appVersion);
    if (appBuildVersion)
        parts.append(u"("_s + *appBuildVersion + u")"_s);
    return parts.join(u' ');
}

ExpoApp ExpoApp::fromJson(const QJsonObject &object)
{
    return {Json::required<QString>(object, u"id"_s), Json::required<QString>(object, u"fullName"_s),
            Json::required<QString>(object, u"name"_s)};
}

ExpoBuild ExpoBuild::fromJson(const QJsonObject &object)
{
    // The values are positional, so their order must follow ExpoBuild's declaration; two swapped
    // strings would still compile.
    return {Json::required<QString>(object, u"id"_s),
            Json::required<QString>(object, u"platform"_s),
            Json::required<QString>(object, u"status"_s),
            Json::optional<QString>(object, u"appVersion"_s),
            Json::optional<QString>(object, u"appBuildVersion"_s),
            Json::optional<QString>(object, u"buildProfile"_s),
            Json::optional<QString>(object, u"distribution"_s),
            dateOf(object, u"createdAt"_s),
            optionalDateOf(object, u"completedAt"_s),
            Json::optional<QString>(object, u"gitCommitMessage"_s)};
}

QString ExpoBuild::platformName() const
{
    return isIOS() ? u"iOS"_s : u"Android"_s;
}

bool ExpoBuild::running() const
{
    // A status not listed here, even an unknown one, reads as not running.
    return status == u"NEW" || status == u"IN_QUEUE" || status == u"IN_PROGRESS";
}

QString ExpoBuild::version() const
{
    return expoVersionText(appVersion, appBuildVersion);
}

ExpoSubmission ExpoSubmission::fromJson(const QJsonObject &object)
{
    ExpoSubmission submission{
        Json::required<QString>(object, u"id"_s),     Json::required<QString>(object, u"platform"_s),
        Json::required<QString>(object, u"status"_s), dateOf(object, u"createdAt"_s),
        optionalDateOf(object, u"completedAt"_s),     std::nullopt};
    // A submission need not carry a build, and a build may lack both version parts. version()
    // returns an empty string in either case.
    if (const auto built = Json::optional<QJsonObject>(object, u"submittedBuild"_s)) {
        submission.submittedBuild = Built{Json::optional<QString>(*built, u"appVersion"_s),
                                          Json::optional<QString>(*built, u"appBuildVersion"_s)};
    }
    return submission;
}

QString ExpoSubmission::storeName() const
{
    return isIOS() ? u"App Store Connect"_s : u"Google Play"_s;
}

bool ExpoSubmission::running() const
{
    return status == u"AWAITING_BUILD" || status == u"IN_QUEUE" || status == u"IN_PROGRESS";
}

QString ExpoSubmission::version() const
{
    if (!submittedBuild)
        return {};
    return expoVersionText(submittedBuild->appVersion, submittedBuild->appBuildVersion);
}

ExpoUpdate ExpoUpdate::fromJson(const QJsonObject &object)
{
    ExpoUpdate update{Json::required<QString>(object, u"id"_s),
                      Json::optional<QString>(object, u"message"_s),
                      dateOf(object, u"createdAt"_s),
                      Json::required<QString>(object, u"platform"_s),
                      Json::required<QString>(object, u"group"_s),
                      std::nullopt,
                      std::nullopt};
    // Branch and runtime may be absent as a whole, but a branch without a name or a runtime
    // without a version fails the update.
    if (const auto branch = Json::optional<QJsonObject>(object, u"branch"_s))
        update.branch = Json::required<QString>(*branch, u"name"_s);
    if (const auto runtime = Json::optional<QJsonObject>(object, u"runtime"_s))
        update.runtime = Json::required<QString>(*runtime, u"version"_s);
    return update;
}

std::optional<ExpoSubmission> ExpoState::lastSubmitted(bool ios) const
{
    QList<ExpoSubmission> kept;
    for (const ExpoSubmission &submission : submissions) {
        // Unfinished or failed submissions are passed over, so a newer one does not hide the last
        // that finished.
        if (submission.isIOS() == ios && submission.status == u"FINISHED")
            kept.append(submission);
    }
    return latest(kept);
}

std::optional<ExpoBuild> ExpoState::lastBuild(bool ios) const
{
    QList<ExpoBuild> platform;
    QList<ExpoBuild> store;
    for (const ExpoBuild &build : builds) {
        if (build.isIOS() != ios)
            continue;
        platform.append(build);
        // A build without a distribution does not equal "STORE" and stays in the platform list
        // alone.
        if (build.distribution == u"STORE")
            store.append(build);
    }
    // A store build wins even over a newer build of another kind. With a STORE build from Monday
    // and an internal one from Tuesday, Monday's is returned; without it, Tuesday's is.
    if (const auto storeBuild = latest(store))
        return storeBuild;
    return latest(platform);
}

} // namespace tavorn
