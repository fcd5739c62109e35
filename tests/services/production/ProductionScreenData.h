/*
 * Builds GitHub, Vercel, Expo, App Store, Google Play and Supabase records by value from the few
 * fields a caller passes, and fills others with constant text. ago() counts back from now(), and
 * pull() dates itself through ago(), so those times don't move with the real clock; the other
 * dated builders take the date from the caller. No state is kept between calls, so the builders
 * can be called in any order. Two records from the same builder share its constants, so tell them
 * apart by the arguments.
 */
#pragma once

#include "services/production/ProductionSnapshot.h"

#include <QDateTime>
#include <QTimeZone>

// Small records for the production screen's tests, dated relative to a
// fixed now.
namespace tavorn::test::screen {

using namespace Qt::StringLiterals;

inline QDateTime now()
{
    return QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
}

inline QDateTime ago(qint64 seconds)
{
    return now().addSecs(-seconds);
}

inline GitHubCommit commit(const QString &sha, std::optional<QDateTime> date,
                           const QString &message = u"Arregla el pago"_s)
{
    GitHubCommit commit;
    commit.sha = sha;
    commit.htmlUrl = u"https://github.com/ana/alfa/commit/"_s + sha;
    commit.message = message;
    // Stays true even when date is empty, which gives a commit with a named author but no date.
    commit.hasGitAuthor = true;
    commit.gitAuthorName = u"Ana"_s;
    commit.gitAuthorDate = date;
    commit.authorLogin = u"ana"_s;
    return commit;
}

inline GitHubRelease release(const QString &tag, std::optional<QDateTime> published)
{
    GitHubRelease release;
    // Two releases built here share this id and differ by tag and date.
    release.id = 77;
    release.tagName = tag;
    release.publishedAt = published;
    release.htmlUrl = u"https://github.com/ana/alfa/releases/tag/"_s + tag;
    return release;
}

inline GitHubCheckRun check(const QString &name, const QString &status, std::optional<QString> conclusion)
{
    return {name, status, conclusion, u"https://github.com/ana/alfa/runs/1"_s};
}

inline GitHubPull pull(qint64 number, const QString &title, const QString &branch, std::optional<bool> draft = false)
{
    GitHubPull pull;
    pull.number = number;
    pull.title = title;
    pull.htmlUrl = u"https://github.com/ana/alfa/pull/"_s + QString::number(number);
    pull.headRef = branch;
    // One hour old, so ago(3600) gives 11:00 on the fixed day.
    pull.createdAt = ago(3600);
    pull.draft = draft;
    return pull;
}

inline VercelDeployment deployment(const QString &uid, const QString &state, const QDateTime &date,
                                   const QString &message = u"Nueva portada"_s)
{
    VercelDeployment deployment;
    deployment.uid = uid;
    deployment.url = uid + u".vercel.app"_s;
    // Milliseconds since the epoch held as a double, not a QDateTime as in the other records.
    deployment.created = double(date.toMSecsSinceEpoch());
    deployment.state = state;
    deployment.inspectorUrl = u"https://vercel.com/ana/alfa/"_s + uid;
    deployment.meta = VercelDeployment::Meta{message, std::nullopt, std::nullopt};
    return deployment;
}

inline ExpoBuild expoBuild(const QString &id, const QString &platform, const QString &status, const QDateTime &created,
                           const QString &distribution = u"STORE"_s)
{
    ExpoBuild build;
    build.id = id;
    build.platform = platform;
    build.status = status;
    build.appVersion = u"1.4.0"_s;
    build.appBuildVersion = u"27"_s;
    build.distribution = distribution;
    build.createdAt = created;
    return build;
}

inline AppStoreVersion storeVersion(const QString &id, const QString &version, const QString &state,
                                    std::optional<QDateTime> created, const QString &platform = u"IOS"_s)
{
    // The platform goes in before the state, unlike the parameter order. Both are strings, so
    // swapping them would still compile.
    return {id, version, platform, state, created};
}

inline GooglePlayRelease playRelease(const QString &name, const QString &status, QStringList codes = {},
                                     std::optional<double> fraction = std::nullopt)
{
    GooglePlayRelease release;
    release.name = name;
    release.status = status;
    // An empty list leaves versionCodes as the record's own default instead of assigning an empty
    // list to it.
    if (!codes.isEmpty())
        release.versionCodes = codes;
    release.userFraction = fraction;
    return release;
}

inline SupabaseLint lint(const QString &title, const QString &level, std::optional<QString> remediation = {})
{
    SupabaseLint lint;
    lint.name = title;
    lint.title = title;
    lint.level = level;
    lint.detail = u"La tabla `pagos` no tiene RLS."_s;
    lint.remediation = remediation;
    return lint;
}

inline SupabaseState supabaseState(const QString &status)
{
    SupabaseState state;
    state.project = {u"abcdefghijklmnopqrst"_s, u"alfa-prod"_s, u"eu-west-1"_s, status};
    return state;
}

} // namespace tavorn::test::screen
