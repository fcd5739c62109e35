/*
 * Turns the production and metrics snapshots into the sidebar's status lines. lines() keeps the
 * linked services and sends them to metricsLine or line(); the latter picks the service's state
 * and error and passes the state to that service's own function. A recorded error ends in
 * problem(), and data not read yet in reading(). Value and level are mostly worked out separately,
 * so a line can show a version number while its level reports a failure. Nothing is stored between
 * calls.
 */
#include "services/production/SidebarProductionLines.h"

#include "services/connections/ServiceLinks.h"
#include "services/metrics/MetricsNumber.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace SidebarProductionLines {

namespace {

using Level = ProductionAlert::Level;

// The missing level is what keeps the sidebar's dot grey while there is nothing to judge.
Line reading(Service service)
{
    return {service, label(service), u"…"_s, std::nullopt, u"Leyendo "_s + service.name() + u"…"_s};
}

Line gitHubLine(const GitHubState &gitHub)
{
    const auto any = [&](auto test) { return std::any_of(gitHub.checks.cbegin(), gitHub.checks.cend(), test); };
    // A failed check outranks running ones: one failure among five running gives bad. With no
    // checks both tests are false and the level is good.
    const Level level = any([](const GitHubCheckRun &run) { return run.failed(); }) ? Level::bad
        : any([](const GitHubCheckRun &run) { return run.running(); })              ? Level::info
                                                                                    : Level::good;
    // The tag is shown whatever the checks say; only the level reflects them.
    const QString value = gitHub.latestRelease ? gitHub.latestRelease->tagName : u"sin releases"_s;
    return {Service::github, label(Service::github), value, level, gitHub.repo};
}

Line vercelLine(const VercelState &vercel)
{
    Line result{Service::vercel, label(Service::vercel), u"sin desplegar"_s, Level::warn, vercel.project};
    if (vercel.deployments.isEmpty())
        return result;
    // The list is newest first, so the first deployment decides if it failed or is building, even
    // while an older one is serving. In any other state live() searches the whole list, and if
    // nothing is ready the initial "sin desplegar" stands.
    const VercelDeployment &newest = vercel.deployments.first();
    if (newest.failed()) {
        result.value = u"ha fallado"_s;
        result.level = Level::bad;
    } else if (newest.building()) {
        result.value = u"desplegando"_s;
        result.level = Level::info;
    } else if (vercel.live()) {
        result.value = u"en línea"_s;
        result.level = Level::good;
    }
    return result;
}

// The platform's build with the latest creation; the earlier one in the
// list wins a tie.
std::optional<ExpoBuild> newestBuild(const QList<ExpoBuild> &builds, std::optional<bool> ios)
{
    std::optional<ExpoBuild> newest;
    for (const ExpoBuild &build : builds) {
        // An empty `ios` lets both platforms through, which expoLine uses for its value.
        if ((!ios || build.isIOS() == *ios) && (!newest || build.createdAt > newest->createdAt))
            newest = build;
    }
    return newest;
}

Line expoLine(const ExpoState &expo)
{
    const bool running
        = std::any_of(expo.builds.cbegin(), expo.builds.cend(), [](const ExpoBuild &build) { return build.running(); });
    // Judged on the platform's newest build only: an iOS failure followed by a finished iOS build
    // no longer counts, but a failed newest Android build does, even if a later iOS one succeeded.
    const auto failed = [&](bool ios) {
        const auto newest = newestBuild(expo.builds, ios);
        return newest && newest->failed();
    };
    // A running build comes first, so a retry after a failure reads as info until it ends.
    const Level level = running         ? Level::info
        : failed(true) || failed(false) ? Level::bad
        : expo.builds.isEmpty()         ? Level::warn
                                        : Level::good;
    QString value = u"sin builds"_s;
    // A submission is preferred to a mere build for the value; lastSubmitted is asked with false
    // only when true gives nothing.
    std::optional<ExpoSubmission> submitted = expo.lastSubmitted(true);
    if (!submitted)
        submitted = expo.lastSubmitted(false);
    if (submitted) {
        value = submitted->submittedBuild && submitted->submittedBuild->appVersion
            ? *submitted->submittedBuild->appVersion
            : submitted->version();
    } else if (const auto newest = newestBuild(expo.builds, std::nullopt); newest && newest->appVersion) {
        value = *newest->appVersion;
    }
    return {Service::expo, label(Service::expo), value, level, expo.app};
}

Line appStoreLine(const AppStoreState &store)
{
    // A platform can be in both lists: with 1.0 on sale and 1.1 in review, `live` gets the former
    // and `latest` the latter.
    QList<AppStoreVersion> latest;
    QList<AppStoreVersion> live;
    for (const QString &platform : store.platforms()) {
        if (const auto version = store.latest(platform))
            latest.append(*version);
        if (const auto version = store.live(platform))
            live.append(*version);
    }
    const auto any = [&](auto test) { return std::any_of(latest.cbegin(), latest.cend(), test); };
    // The gravest state on any platform sets the level. Only when no latest version is rejected,
    // waiting or in review does it matter whether something is live.
    const Level level = any([](const AppStoreVersion &v) { return v.isRejected(); }) ? Level::bad
        : any([](const AppStoreVersion &v) { return v.waitingForYou(); })            ? Level::warn
        : any([](const AppStoreVersion &v) { return v.inReview(); })                 ? Level::info
        : live.isEmpty()                                                             ? Level::warn
                                                                                     : Level::good;
    QString value = live.isEmpty() ? u"sin publicar"_s : live.first().version;
    // The first platform with a version rejected, waiting or in review replaces the live number by
    // a word. A latest version in some other state leaves the number in place.
    for (const AppStoreVersion &version : std::as_const(latest)) {
        if (version.isLive() || !(version.isRejected() || version.waitingForYou() || version.inReview()))
            continue;
        value = version.isRejected() ? u"rechazada"_s : version.waitingForYou() ? u"aprobada"_s : u"en revisión"_s;
        break;
    }
    return {Service::appstore, label(Service::appstore), value, level, store.app};
}

Line playLine(const GooglePlayState &play)
{
    // Looks at the releases of all tracks, whereas the value below comes from the production track
    // alone. A halted test release therefore gives bad beside the production label.
    const bool halted = std::any_of(play.tracks.cbegin(), play.tracks.cend(), [](const GooglePlayTrack &track) {
        return std::any_of(track.releases.cbegin(), track.releases.cend(),
                           [](const GooglePlayRelease &release) { return release.halted(); });
    });
    const std::optional<GooglePlayTrack> production = play.production();
    const std::optional<GooglePlayRelease> live = production ? production->live() : std::nullopt;
    Line result{Service::googleplay, label(Service::googleplay), u"sin publicar"_s, Level::warn, play.package};
    if (live) {
        result.level = live->staged() ? Level::info : Level::good;
        result.value = live->label();
        if (live->staged()) {
            // Rounded because the product can fall just short of the whole number: 0.29 * 100 is
            // slightly below 29 and would be cut to 28. A missing fraction shows as 0 %.
            const auto percent = qint64(std::round(live->userFraction.value_or(0) * 100));
            result.value += u" · "_s + QString::number(percent) + u" %"_s;
        }
    }
    // Placed last so that it overrides the level set from the live release.
    if (halted)
        result.level = Level::bad;
    return result;
}

Line supabaseLine(const SupabaseState &supabase)
{
    const SupabaseProject &project = supabase.project;
    // Paused is tested first, so a paused project gives warn even if its services are reported
    // unhealthy. An active project is good only with none unhealthy; any remaining status is bad.
    const Level level = project.isPaused() ? Level::warn
        : !supabase.unhealthy().isEmpty()  ? Level::bad
        : project.isActive()               ? Level::good
                                           : Level::bad;
    return {Service::supabase, label(Service::supabase), project.statusLabel().toLower(), level, project.name};
}

} // namespace

QString label(Service service)
{
    switch (service) {
    case Service::github:
        return u"Código"_s;
    case Service::vercel:
        return u"Web"_s;
    case Service::expo:
        return u"Apps"_s;
    case Service::appstore:
        return u"App Store"_s;
    case Service::googleplay:
        return u"Google Play"_s;
    case Service::supabase:
        return u"Base de datos"_s;
    case Service::posthog:
        return u"Analítica"_s;
    // These three must keep one shared label: lines() recognises payments services by comparing
    // with Stripe's.
    case Service::stripe:
    case Service::revenuecat:
    case Service::polar:
        return u"Pagos"_s;
    case Service::figma:
        return u"Diseño"_s;
    }
    return QString();
}

QList<Line> lines(const Product &product, const std::optional<ProductionSnapshot> &snapshot,
                  const std::optional<MetricsSnapshot> &metrics, const UserDefaults &defaults)
{
    QList<Line> result;
    for (const Service service : Service::production()) {
        // An unlinked service gets no line at all, so a product with nothing linked yields an
        // empty list, and the sidebar offers its connect row.
        if (isServiceConnected(service, product, defaults))
            result.append(service.isMetrics() ? metricsLine(service, metrics) : line(service, snapshot));
    }
    // Two payments services would both read "Pagos": each says its name.
    const auto payments = std::count_if(result.cbegin(), result.cend(),
                                        [](const Line &each) { return each.label == label(Service::stripe); });
    if (payments > 1) {
        for (Line &each : result) {
            // The count was finished before any renaming, so changing the first label does not
            // affect the others. Stripe and Polar together become two names; Stripe alone stays
            // "Pagos".
            if (each.label == label(Service::stripe))
                each.label = each.service.name();
        }
    }
    return result;
}

Line line(Service service, const std::optional<ProductionSnapshot> &snapshot)
{
    if (!snapshot)
        return reading(service);
    // Generic because the states differ in type. An error wins even when a state is present too;
    // with neither, the empty result becomes a reading line at the end.
    const auto part = [&](const auto &state, const std::optional<QString> &error, auto make) -> std::optional<Line> {
        if (error)
            return problem(service, *error);
        if (!state)
            return std::nullopt;
        return make(*state);
    };
    std::optional<Line> result;
    // Not reached this time: what was read before, saying so.
    const auto unreached = [&](Line known) {
        // `known` is a copy, and only its help grows; value and level stay as last read.
        known.help += u" · No se ha podido contactar con "_s + service.name() + u": es lo último que se leyó."_s;
        return known;
    };
    switch (service) {
    case Service::github:
        result = part(snapshot->gitHub, snapshot->gitHubError, gitHubLine);
        break;
    case Service::vercel:
        result = part(snapshot->vercel, snapshot->vercelError, vercelLine);
        break;
    case Service::expo:
        result = part(snapshot->expo, snapshot->expoError, expoLine);
        break;
    case Service::appstore:
        result = part(snapshot->appStore, snapshot->appStoreError, appStoreLine);
        break;
    case Service::googleplay:
        result = part(snapshot->play, snapshot->playError, playLine);
        break;
    case Service::supabase:
        result = part(snapshot->supabase, snapshot->supabaseError, supabaseLine);
        break;
    // Services without a production part, such as the metrics ones, leave `result` empty and so
    // read as "…".
    default:
        break;
    }
    if (result && snapshot->unreachable.contains(service))
        return unreached(*result);
    return result.value_or(reading(service));
}

Line metricsLine(Service service, const std::optional<MetricsSnapshot> &metrics)
{
    if (!metrics)
        return reading(service);
    // The error is looked up per service, so a failure of one leaves the others' figures showing.
    if (const auto error = metrics->errors.constFind(service); error != metrics->errors.cend())
        return problem(service, *error);
    if (service == Service::posthog) {
        // Emptiness is checked first because last() needs at least one element.
        const std::optional<qint64> people
            = metrics->weeklyUsers.isEmpty() ? std::nullopt : MetricsNumber::whole(metrics->weeklyUsers.last().value);
        // Three outcomes: no weeks gives "sin datos", a figure that whole() cannot turn into an
        // integer gives "—", and 42 gives "42 esta semana".
        const QString value = metrics->weeklyUsers.isEmpty() ? u"sin datos"_s
            : people                                         ? QString::number(*people) + u" esta semana"_s
                                                             : u"—"_s;
        // Metrics are not judged: once read, the level is good however low the figure.
        return {service, label(service), value, ProductionAlert::Level::good,
                u"Personas activas esta semana (PostHog)"_s};
    }
    if (const auto revenue = metrics->revenue.constFind(service); revenue != metrics->revenue.cend()) {
        return {service, label(service), revenue->mrrText() + u" / mes"_s, ProductionAlert::Level::good,
                u"MRR en "_s + service.name()};
    }
    // The snapshot exists but has neither an error nor revenue for this service, so there is no
    // level to give.
    return {service, label(service), u"…"_s, std::nullopt, service.name()};
}

// The level is warn, not bad, as a failed read says nothing about the service's own health.
Line problem(Service service, const QString &error)
{
    return {service, label(service), u"revisar"_s, ProductionAlert::Level::warn, error};
}

} // namespace SidebarProductionLines

} // namespace tavorn
