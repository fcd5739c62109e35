/*
 * Turns the state read from each service into the tiles of the production grid. of() picks the
 * builder for a service and passes on whether a snapshot exists, which separates a read still
 * awaited from one that gave no state. Each builder returns a loading tile without a state, a
 * warning tile when the state has nothing to show, and otherwise a level, a value, a detail and a
 * link. Where several conditions hold at once, the order of the tests decides which level wins, so
 * it must not be changed lightly.
 */
#include "services/production/ProductionTiles.h"

#include "platform/RelativeDate.h"
#include "services/connections/HostingSections.h"
#include "services/production/ProductionLinks.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using Level = ProductionAlert::Level;

// The platform's build with the latest creation; the earlier one in the
// list on equal dates.
std::optional<ExpoBuild> newestBuild(const QList<ExpoBuild> &builds, bool ios)
{
    std::optional<ExpoBuild> newest;
    for (const ExpoBuild &build : builds) {
        if (build.isIOS() == ios && (!newest || build.createdAt > newest->createdAt))
            newest = build;
    }
    return newest;
}

// Builds a tile with data. The service's name is stored as the source, from which ProductionTile
// finds the service again. The values follow the order of ServiceTile's fields and have to move
// with them.
ServiceTile tile(const QString &place, Service service, Level level, const QString &value, const QString &detail,
                 const std::optional<QUrl> &link)
{
    return {place, service.name(), level, value, detail, link};
}

// The level comes from the newest build, but the value prefers the last submission. If 2.1.0 was
// submitted and a later build failed, the tile shows 2.1.0 with the bad level.
ServiceTile expoPlatformTile(const ExpoState &state, bool ios, const QDateTime &now)
{
    const std::optional<ExpoBuild> newest = newestBuild(state.builds, ios);
    Level level = Level::good;
    if (newest && newest->failed())
        level = Level::bad;
    else if (newest && newest->running())
        level = Level::info;

    const std::optional<ExpoSubmission> submitted = state.lastSubmitted(ios);
    const std::optional<ExpoBuild> last = state.lastBuild(ios);
    QString value = u"—"_s;
    // A submission without a version falls back to the last build's version, and the dash stays
    // when neither has one.
    if (submitted && !submitted->version().isEmpty())
        value = submitted->version();
    else if (last && !last->version().isEmpty())
        value = last->version();

    QString detail;
    // Tells of the submission whenever there is one, even if its version was empty and the value
    // above came from a build.
    if (submitted) {
        detail = u"Enviada "_s + RelativeDate::format(submitted->createdAt, now);
    } else if (last) {
        // A build that has neither finished nor failed is told as under way.
        const QString word = last->finished() ? u"lista "_s : last->failed() ? u"fallida "_s : u"en marcha "_s;
        detail = u"Build "_s + word + RelativeDate::format(last->createdAt, now);
    }
    return tile(ios ? u"iOS · App Store"_s : u"Android · Google Play"_s, Service::expo, level, value, detail,
                HostingSections::expoURL(state.app, u"builds"_s));
}

ServiceTile storePlatformTile(const AppStoreState &state, const QString &platform, const std::optional<QUrl> &link)
{
    const std::optional<AppStoreVersion> live = state.live(platform);
    const std::optional<AppStoreVersion> latest = state.latest(platform);
    std::optional<AppStoreVersion> pending;
    // The latest version counts as pending only when it is not the live one. With 1.4 live and 1.5
    // in review, the value is 1.4, the level is info and the detail starts with "1.5: ".
    if (latest && (!live || latest->id != live->id))
        pending = latest;

    // The pending version is judged before the lack of a live one, so a first version in review
    // gives info, not a warning. With a live version, a pending one in none of these three states
    // leaves the level good.
    Level level = Level::good;
    if (pending && pending->isRejected())
        level = Level::bad;
    else if (pending && pending->waitingForYou())
        level = Level::warn;
    else if (pending && pending->inReview())
        level = Level::info;
    else if (!live)
        level = Level::warn;

    QString detail;
    if (pending)
        detail = pending->version + u": "_s + pending->stateLabel().toLower();
    else if (live)
        detail = u"A la venta"_s;
    return tile(AppStoreState::platformName(platform) + u" · App Store"_s, Service::appstore, level,
                live ? live->version : u"Sin publicar"_s, detail, link);
}

ServiceTile playTrackTile(const GooglePlayState &state, const GooglePlayTrack &track)
{
    const std::optional<GooglePlayRelease> live = track.live();
    // One halted release is enough to make the whole track bad, even while another release is
    // live, because this is tested before the live one.
    const bool halted = std::any_of(track.releases.begin(), track.releases.end(),
                                    [](const GooglePlayRelease &release) { return release.halted(); });
    Level level = Level::warn;
    if (halted)
        level = Level::bad;
    else if (live)
        level = live->staged() ? Level::info : Level::good;

    // Without a live release the detail names the first one in the track, so the tile still tells
    // what is there beside "Sin publicar".
    QString detail;
    if (live)
        detail = live->statusLabel();
    else if (!track.releases.isEmpty())
        detail = track.releases.first().label() + u": "_s + track.releases.first().statusLabel().toLower();
    // The production track opens the app's store page; the other tracks open the console.
    const std::optional<QUrl> link
        = track.isProduction() ? ProductionLinks::playStore(state.package) : ProductionLinks::playConsole();
    return tile(u"Android · "_s + track.label(), Service::googleplay, level, live ? live->label() : u"Sin publicar"_s,
                detail, link);
}

} // namespace

// Makes the form without data. `loaded` chooses its message: false while no snapshot exists yet,
// true when there is one but it holds no state for this service. No value, level or link is set
// here.
ServiceTile ServiceTile::loading(const QString &place, const QString &source, bool loaded)
{
    ServiceTile tile;
    tile.place = place;
    tile.source = source;
    tile.loaded = loaded;
    return tile;
}

QString ProductionTiles::commitsSinceRelease(const QList<GitHubCommit> &commits, const QDateTime &published)
{
    // A commit without a date counts as older than any release.
    const auto newer = std::count_if(commits.begin(), commits.end(), [&published](const GitHubCommit &commit) {
        // Strictly later: a commit dated at the very moment of publication does not count as new.
        return commit.date() && *commit.date() > published;
    });
    // From 15 up the number is only a lower bound: 14 newer commits are shown as 14, while 15 and
    // 20 both read "15+".
    if (newer >= 15)
        return u"15+ commits desde el release"_s;
    if (newer > 0)
        return QString::number(newer) + u" commits desde el release"_s;
    return u"Nada nuevo desde el release"_s;
}

ServiceTile ProductionTiles::codeTile(const std::optional<GitHubState> &state, bool loaded, const QDateTime &now)
{
    if (!state)
        return ServiceTile::loading(u"Código"_s, Service(Service::github).name(), loaded);
    // A failed check outranks one still running, and a commit without checks keeps the good level.
    Level level = Level::good;
    if (std::any_of(state->checks.begin(), state->checks.end(), [](const GitHubCheckRun &run) { return run.failed(); }))
        level = Level::bad;
    else if (std::any_of(state->checks.begin(), state->checks.end(),
                         [](const GitHubCheckRun &run) { return run.running(); }))
        level = Level::info;

    const std::optional<GitHubRelease> &release = state->latestRelease;
    QString detail;
    // A release without a publication date cannot be compared with the commits, so the detail
    // falls back to the last commit's age while the value still shows the tag.
    if (release && release->publishedAt) {
        detail = commitsSinceRelease(state->commits, *release->publishedAt);
    } else if (!state->commits.isEmpty()) {
        const std::optional<QDateTime> date = state->commits.first().date();
        detail = u"Último commit "_s + (date ? RelativeDate::format(*date, now) : QString());
    }
    return tile(u"Código"_s, Service::github, level, release ? release->tagName : u"Sin releases"_s, detail,
                ProductionLinks::gitHubRepo(state->repo));
}

ServiceTile ProductionTiles::webTile(const std::optional<VercelState> &state, bool loaded, const QDateTime &now)
{
    const Service vercel = Service::vercel;
    if (!state)
        return ServiceTile::loading(u"Web"_s, vercel.name(), loaded);
    // An empty list is a read that succeeded, so it gets a warning tile of its own and not the
    // loading form.
    if (state->deployments.isEmpty())
        return tile(u"Web"_s, vercel, Level::warn, u"Sin desplegar"_s, u"Aún no hay despliegues de producción"_s,
                    std::nullopt);

    // Takes the first deployment as the newest, which relies on the order of the list.
    const VercelDeployment &newest = state->deployments.first();
    const std::optional<VercelDeployment> live = state->live();
    Level level = Level::good;
    QString value = u"En línea"_s;
    if (newest.failed()) {
        level = Level::bad;
        value = u"Ha fallado"_s;
    } else if (newest.building()) {
        level = Level::info;
        value = u"Desplegando"_s;
    } else if (!live) {
        level = Level::warn;
        value = u"Sin desplegar"_s;
    }
    // The detail tells of the deployment that the value speaks of. If the newest failed while an
    // older one is live, the tile says "Ha fallado" with the failed one's title and date, yet its
    // link opens the live one.
    const VercelDeployment &told = newest.failed() || newest.building() || !live ? newest : *live;
    // Only the live deployment is ever opened, never a failed or building one.
    std::optional<QUrl> link;
    if (live && live->url)
        link = ProductionLinks::host(*live->url);
    return tile(u"Web"_s, vercel, level, value, told.title() + u" · "_s + RelativeDate::format(told.date(), now), link);
}

QList<ServiceTile> ProductionTiles::appTiles(const std::optional<ExpoState> &state, bool loaded, const QDateTime &now)
{
    const Service expo = Service::expo;
    if (!state)
        return {ServiceTile::loading(u"Apps"_s, expo.name(), loaded)};
    QList<ServiceTile> tiles;
    // iOS comes first. A platform without builds gets no tile, even if the state holds a
    // submission for it.
    for (const bool ios : {true, false}) {
        if (newestBuild(state->builds, ios))
            tiles.append(expoPlatformTile(*state, ios, now));
    }
    if (tiles.isEmpty())
        tiles.append(tile(u"Apps"_s, expo, Level::warn, u"Sin builds"_s, state->app,
                          HostingSections::expoURL(state->app, u"builds"_s)));
    return tiles;
}

QList<ServiceTile> ProductionTiles::storeTiles(const std::optional<AppStoreState> &state, bool loaded)
{
    const Service appStore = Service::appstore;
    if (!state)
        return {ServiceTile::loading(u"App Store"_s, appStore.name(), loaded)};
    const std::optional<QUrl> link = ProductionLinks::appStoreConnect(state->appID, u"distribution"_s);
    const QStringList platforms = state->platforms();
    // An app can have builds before it has any version; the first build's label is then shown, or
    // the app itself when there are none.
    if (platforms.isEmpty()) {
        const QString detail
            = state->builds.isEmpty() ? state->app : u"Última build "_s + state->builds.first().label();
        return {tile(u"App Store"_s, appStore, Level::warn, u"Sin versiones"_s, detail, link)};
    }
    QList<ServiceTile> tiles;
    for (const QString &platform : platforms)
        tiles.append(storePlatformTile(*state, platform, link));
    return tiles;
}

QList<ServiceTile> ProductionTiles::playTiles(const std::optional<GooglePlayState> &state, bool loaded)
{
    const Service play = Service::googleplay;
    if (!state)
        return {ServiceTile::loading(u"Google Play"_s, play.name(), loaded)};
    const QList<GooglePlayTrack> tracks = state->ordered();
    if (tracks.isEmpty())
        return {tile(u"Google Play"_s, play, Level::warn, u"Sin versiones"_s, state->package,
                     ProductionLinks::playConsole())};
    QList<ServiceTile> tiles;
    // The other tracks are in the channel list only.
    for (const GooglePlayTrack &track : tracks.mid(0, 2))
        tiles.append(playTrackTile(*state, track));
    return tiles;
}

ServiceTile ProductionTiles::databaseTile(const std::optional<SupabaseState> &state, bool loaded)
{
    const Service supabase = Service::supabase;
    if (!state)
        return ServiceTile::loading(u"Base de datos"_s, supabase.name(), loaded);
    const SupabaseProject &project = state->project;
    // Starts as bad, so a project that is neither paused nor active stays bad without a test of
    // its own.
    Level level = Level::bad;
    // Paused is tested first: unhealthy services in a paused project give a warning, not the bad
    // level. In a project that is not paused, one unhealthy service outranks being active.
    if (project.isPaused())
        level = Level::warn;
    else if (!state->unhealthy().isEmpty())
        level = Level::bad;
    else if (project.isActive())
        level = Level::good;
    const QString detail
        = state->migrations.isEmpty() ? project.name : u"Última migración: "_s + state->migrations.first().title();
    return tile(u"Base de datos"_s, supabase, level, project.statusLabel(), detail,
                ProductionLinks::supabaseDashboard(project.ref));
}

// Gives one service's tiles, or an empty list for a service without a builder here. The snapshot's
// error texts are not read, and a service that is not linked has an empty state too, so it would
// be shown as one that could not be read; which services to ask for is up to the caller.
QList<ServiceTile> ProductionTiles::of(Service service, const std::optional<ProductionSnapshot> &snapshot,
                                       const QDateTime &now)
{
    const bool loaded = snapshot.has_value();
    // Without a snapshot an empty one stands in, so each builder finds no state and, with `loaded`
    // false, returns its "Leyendo…" tile.
    const ProductionSnapshot read = snapshot.value_or(ProductionSnapshot());
    switch (service) {
    case Service::github:
        return {codeTile(read.gitHub, loaded, now)};
    case Service::vercel:
        return {webTile(read.vercel, loaded, now)};
    case Service::expo:
        return appTiles(read.expo, loaded, now);
    case Service::appstore:
        return storeTiles(read.appStore, loaded);
    case Service::googleplay:
        return playTiles(read.play, loaded);
    case Service::supabase:
        return {databaseTile(read.supabase, loaded)};
    default:
        return {};
    }
}

} // namespace tavorn
