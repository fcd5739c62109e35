/*
 * Turns a production snapshot into the list of alerts the maker should see, and finds the pages
 * that a text cites by code. Each section of the snapshot has its own helper, which appends to one
 * shared list, so the order of the calls in `productionAlerts` is the order of the result. A
 * helper sets both service and event only on alerts that may notify, and builds the event from the
 * snapshot's data so that it repeats from one reading to the next. The pull request alerts use
 * `citedPages` to tell which pulls name no page.
 */
#include "services/production/ProductionState.h"

#include "app/AppState.h"
#include "github/ReleaseText.h"
#include "services/production/ProductionLinks.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using Level = ProductionAlert::Level;
using Alerts = QList<ProductionAlert>;

constexpr qint64 waitingPullSeconds = 604800; // seven days
// With fewer commits than this since the release, no alert is made.
constexpr qsizetype overdueCommits = 5;
constexpr qsizetype mostCommits = 15; // what a snapshot holds

// An address a service sent opens only as https with a host.
std::optional<QUrl> webLink(const std::optional<QString> &text)
{
    return text ? ProductionLinks::web(*text) : std::nullopt;
}

// A page of a service's own site; ids read from a service are one path
// segment each.
QUrl sitePage(const QString &site, const QStringList &segments)
{
    // Each segment is percent-encoded by itself, so an id "a/b" becomes "a%2Fb" and stays one
    // segment. The result is already encoded when QUrl parses it.
    QString path;
    for (const QString &segment : segments)
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return QUrl(site + path, QUrl::StrictMode);
}

// Link, action, service and event stay empty here. An alert returned as it is therefore has no
// button and cannot notify; callers add what applies.
ProductionAlert alert(Level level, QString title, QString detail)
{
    ProductionAlert made;
    made.level = level;
    made.title = std::move(title);
    made.detail = std::move(detail);
    return made;
}

void vercelAlerts(const VercelState &vercel, Alerts &alerts)
{
    if (vercel.deployments.isEmpty())
        return;
    // Only the first deployment counts, so the list must come newest first. A failure followed by
    // a good deployment raises nothing.
    const VercelDeployment &newest = vercel.deployments.first();
    if (!newest.failed())
        return;
    ProductionAlert failed = alert(Level::bad, u"El último despliegue de la web ha fallado"_s, newest.title());
    failed.link = webLink(newest.inspectorUrl);
    failed.action = u"Ver en Vercel"_s;
    failed.service = Service::vercel;
    // The deployment's id makes the event: the same failure keeps its identity in later snapshots,
    // and a new failed deployment gets another.
    failed.event = u"vercel-failed-"_s + newest.uid;
    alerts.append(failed);
}

// The newest of the platform's entries by `createdAt`; the earlier one in
// the list wins a tie.
template <typename Entry> std::optional<Entry> newestOf(const QList<Entry> &entries, bool ios)
{
    std::optional<Entry> newest;
    for (const Entry &entry : entries) {
        if (entry.isIOS() == ios && (!newest || entry.createdAt > newest->createdAt))
            newest = entry;
    }
    return newest;
}

// The build's page: /accounts/<owner>/projects/<slug>/builds/<id>, from the
// app's full name "@owner/slug".
QUrl expoBuildPage(const QString &app, const QString &buildID)
{
    // For "@acme/shop", dropping the first character and splitting gives the owner "acme", and the
    // last part of the whole name gives the slug "shop".
    const QStringList ownerParts = app.mid(1).split(u'/', Qt::SkipEmptyParts);
    const QStringList parts = app.split(u'/');
    const QString owner = ownerParts.isEmpty() ? QString() : ownerParts.first();
    const QString slug = parts.isEmpty() ? QString() : parts.last();
    return sitePage(u"https://expo.dev"_s, {u"accounts"_s, owner, u"projects"_s, slug, u"builds"_s, buildID});
}

void expoAlerts(const ExpoState &expo, Alerts &alerts)
{
    // Each platform is judged apart, iOS first, so a good build on one does not hide a failed
    // build on the other. Within a platform, a newer success silences an older failure.
    for (const bool ios : {true, false}) {
        if (const auto build = newestOf(expo.builds, ios); build && build->failed()) {
            QStringList detail{build->version()};
            if (build->gitCommitMessage)
                detail.append(*build->gitCommitMessage);
            // Empty parts are removed so that the joined detail has no stray separator.
            detail.removeAll(QString());
            ProductionAlert failed = alert(
                Level::bad, u"La última build de "_s + build->platformName() + u" ha fallado"_s, detail.join(u" · "_s));
            failed.link = expoBuildPage(expo.app, build->id);
            failed.action = u"Ver en Expo"_s;
            failed.service = Service::expo;
            failed.event = u"expo-build-failed-"_s + build->id;
            alerts.append(failed);
        }
        // Submissions are checked independently of builds, so one platform can raise both alerts.
        // This one carries no link or action.
        if (const auto submission = newestOf(expo.submissions, ios); submission && submission->failed()) {
            ProductionAlert failed = alert(Level::bad, u"El envío a "_s + submission->storeName() + u" ha fallado"_s,
                                           submission->version());
            failed.service = Service::expo;
            failed.event = u"expo-submission-failed-"_s + submission->id;
            alerts.append(failed);
        }
    }
}

void appStoreAlerts(const AppStoreState &store, Alerts &alerts)
{
    const QUrl distribution
        = sitePage(u"https://appstoreconnect.apple.com"_s, {u"apps"_s, store.appID, u"distribution"_s});
    // Gives each App Store alert the same page and button. Without `notifies`, service and event
    // stay empty and `event` is ignored.
    const auto add = [&](ProductionAlert each, bool notifies, const QString &event) {
        each.link = distribution;
        each.action = u"Abrir App Store Connect"_s;
        if (notifies) {
            each.service = Service::appstore;
            each.event = event;
        }
        alerts.append(each);
    };
    for (const QString &platform : store.platforms()) {
        const auto latest = store.latest(platform);
        if (!latest)
            continue;
        const QString name = AppStoreState::platformName(platform);
        // The branches exclude each other, so a platform's latest version raises at most one
        // alert.
        if (latest->isRejected()) {
            add(alert(Level::bad, u"Apple ha rechazado la versión "_s + latest->version + u" de "_s + name,
                      latest->stateLabel() + u". Mira el motivo en el Centro de resoluciones."_s),
                true, u"appstore-rejected-"_s + platform + u'-' + latest->version + u'-' + latest->state);
        } else if (latest->waitingForYou()) {
            add(alert(Level::warn, u"La versión "_s + latest->version + u" de "_s + name + u" está aprobada"_s,
                      u"Solo falta que la publiques."_s),
                true, u"appstore-approved-"_s + platform + u'-' + latest->version);
        } else if (latest->state == u"WAITING_FOR_EXPORT_COMPLIANCE"_s) {
            add(alert(Level::warn, u"La versión "_s + latest->version + u" espera la información de cifrado"_s,
                      u"Apple no la revisa hasta que la contestes."_s),
                false, {});
        }
    }
    // Only the first build is looked at, whatever its platform, so an older failure behind a newer
    // build stays quiet.
    if (!store.builds.isEmpty() && store.builds.first().failed()) {
        const QString label = store.builds.first().label();
        add(alert(Level::bad, u"Apple no ha podido procesar la build "_s + label, u"Sube otra build."_s), true,
            u"appstore-build-failed-"_s + label);
    }
}

void playAlerts(const GooglePlayState &play, Alerts &alerts)
{
    // Adds the shared link and button. Service and event are left to the caller, and only halted
    // releases set them.
    const auto add = [&](ProductionAlert each) {
        each.link = ProductionLinks::playConsole();
        each.action = u"Abrir Play Console"_s;
        alerts.append(each);
    };
    for (const GooglePlayTrack &track : play.ordered()) {
        // The first halted release speaks for its track, so a track raises at most one of these
        // alerts.
        const auto halted = std::find_if(track.releases.cbegin(), track.releases.cend(),
                                         [](const GooglePlayRelease &release) { return release.halted(); });
        if (halted == track.releases.cend())
            continue;
        ProductionAlert stopped = alert(
            Level::bad, u"El lanzamiento "_s + halted->label() + u" está detenido en "_s + track.label().toLower(),
            u"Los usuarios nuevos no lo reciben hasta que lo reanudes o publiques otro."_s);
        stopped.service = Service::googleplay;
        // The event contains the label texts themselves, so rewording a label would make a known
        // halt look new.
        stopped.event = u"play-halted-"_s + track.label() + u'-' + halted->label();
        add(stopped);
    }
    const std::optional<GooglePlayTrack> production = play.production();
    if (production) {
        const auto staged = std::find_if(production->releases.cbegin(), production->releases.cend(),
                                         [](const GooglePlayRelease &release) { return release.staged(); });
        if (staged != production->releases.cend()) {
            // A staged rollout is progress and not a problem: it is informative and has no event
            // to notify with.
            add(alert(Level::info, staged->label() + u" se está publicando por partes"_s,
                      staged->statusLabel() + u". Súbelo al 100 % cuando veas que va bien."_s));
        }
    }
    // Covers both a missing production track and one with nothing live.
    if (!production || !production->live()) {
        add(alert(Level::warn, u"La app aún no está publicada en producción"_s,
                  u"Solo hay versiones en canales de prueba."_s));
    }
}

void supabaseAlerts(const SupabaseState &supabase, Alerts &alerts)
{
    const QString ref = supabase.project.ref;
    const QUrl dashboard = sitePage(u"https://supabase.com"_s, {u"dashboard"_s, u"project"_s, ref});
    // Holds the one alert about the project's state. A pause is tested first and hides unhealthy
    // services. The alert has no service or event, so it is shown but does not notify.
    std::optional<ProductionAlert> project;
    if (supabase.project.isPaused()) {
        project = alert(Level::warn, u"El proyecto de Supabase está en pausa"_s,
                        supabase.project.name + u": la app no puede usar la base de datos hasta reanudarlo."_s);
    } else if (const QList<SupabaseServiceHealth> unhealthy = supabase.unhealthy(); !unhealthy.isEmpty()) {
        QStringList labels;
        for (const SupabaseServiceHealth &service : unhealthy)
            labels.append(service.label());
        project = alert(Level::bad, u"Supabase tiene servicios con problemas"_s, labels.join(u", "_s));
    }
    if (project) {
        project->link = dashboard;
        project->action = u"Abrir Supabase"_s;
        alerts.append(*project);
    }
    // Without findings there is no security alert; the project alert above has already been added.
    if (supabase.security.isEmpty())
        return;
    const qsizetype errors = std::count_if(supabase.security.cbegin(), supabase.security.cend(),
                                           [](const SupabaseLint &lint) { return lint.isError(); });
    QStringList titles;
    for (const SupabaseLint &lint : supabase.security) {
        // Up to three different titles, in list order, taken from errors and warnings alike.
        if (titles.size() < 3 && !titles.contains(lint.title))
            titles.append(lint.title);
    }
    // With errors, only they are counted: 2 errors and 5 warnings read "2 fallos graves". With no
    // errors, 5 warnings read "5 avisos".
    const qsizetype count = errors > 0 ? errors : supabase.security.size();
    const QString noun
        = errors > 0 ? (count == 1 ? u"fallo grave"_s : u"fallos graves"_s) : (count == 1 ? u"aviso"_s : u"avisos"_s);
    ProductionAlert security
        = alert(errors > 0 ? Level::bad : Level::warn, u"Seguridad: %1 %2 en la base de datos"_s.arg(count).arg(noun),
                titles.join(u" · "_s));
    security.link
        = sitePage(u"https://supabase.com"_s, {u"dashboard"_s, u"project"_s, ref, u"advisors"_s, u"security"_s});
    security.action = u"Ver en Supabase"_s;
    security.service = Service::supabase;
    // The error count is part of the event, so going from 2 errors to 3 is a new event. Warnings
    // alone get no event and cannot notify.
    if (errors > 0)
        security.event = u"supabase-security-%1-%2"_s.arg(ref).arg(errors);
    alerts.append(security);
}

void checkAlerts(const GitHubState &gitHub, Alerts &alerts)
{
    QList<GitHubCheckRun> failing;
    for (const GitHubCheckRun &run : gitHub.checks) {
        if (run.failed())
            failing.append(run);
    }
    // The title and the event come from the newest commit, so without one there is nothing to
    // attach the failures to.
    if (failing.isEmpty() || gitHub.commits.isEmpty())
        return;
    const GitHubCommit &newest = gitHub.commits.first();
    QStringList names;
    // At most three names, to keep the detail short; `mid` copes with a shorter list.
    for (const GitHubCheckRun &run : failing.mid(0, 3))
        names.append(run.name);
    ProductionAlert failed = alert(Level::bad, u"Las comprobaciones fallan en el último commit"_s,
                                   names.join(u", "_s) + u" · "_s + newest.title());
    // The first failing run's page is preferred, and the commit's page stands in when the run has
    // no address.
    failed.link = failing.first().htmlUrl ? webLink(failing.first().htmlUrl) : webLink(newest.htmlUrl);
    failed.action = u"Ver en GitHub"_s;
    failed.service = Service::github;
    // One event per commit: further checks failing on the same commit do not change it.
    failed.event = u"github-checks-failed-"_s + newest.sha;
    alerts.append(failed);
}

void releaseAlert(const GitHubState &gitHub, Alerts &alerts)
{
    // A repository without a release, or with an undated one, has nothing to count from.
    if (!gitHub.latestRelease || !gitHub.latestRelease->publishedAt)
        return;
    const QDateTime published = *gitHub.latestRelease->publishedAt;
    // A commit without a date counts as older than any release.
    const qsizetype newer = std::count_if(gitHub.commits.cbegin(), gitHub.commits.cend(),
                                          [&](const GitHubCommit &c) { return c.date() && *c.date() > published; });
    if (newer < overdueCommits)
        return;
    // The snapshot stops at 15 commits, so a count of 15 may hide more. 4 newer commits raise
    // nothing, 7 read "7" and 15 read "15 o más". `mostCommits` must follow the snapshot's limit.
    const QString count = newer == mostCommits ? u"15 o más"_s : QString::number(newer);
    alerts.append(alert(Level::warn, count + u" commits desde el release "_s + gitHub.latestRelease->tagName,
                        u"Quizá toca sacar una versión nueva."_s));
}

// Pull alerts get a link and a button but no service or event, so they do not notify.
ProductionAlert pullAlert(Level level, const GitHubPull &pull, QString title, QString detail)
{
    ProductionAlert each = alert(level, std::move(title), std::move(detail));
    each.link = webLink(pull.htmlUrl);
    each.action = u"Abrir el PR"_s;
    return each;
}

void pullAlerts(const GitHubState &gitHub, const QList<PageSummary> &pages, const QDateTime &now, Alerts &alerts)
{
    QList<GitHubPull> ready;
    for (const GitHubPull &pull : gitHub.openPulls) {
        // Only an explicit true marks a draft; a pull whose draft state is unknown is treated as
        // ready.
        if (pull.draft != true)
            ready.append(pull);
    }
    const QDateTime limit = now.addSecs(-waitingPullSeconds);
    for (const GitHubPull &pull : std::as_const(ready)) {
        // Without a creation date it counts as opened now: never waiting.
        const QDateTime created = pull.createdAt.value_or(now);
        // A pull opened exactly seven days ago is not yet waiting. Those that pass are at least 7
        // whole days old, so the plural "días" fits; nine and a half days show as 9.
        if (created >= limit)
            continue;
        const qint64 days = created.secsTo(now) / 86400;
        alerts.append(
            pullAlert(Level::warn, pull, u"El PR #%1 lleva %2 días abierto"_s.arg(pull.number).arg(days), pull.title));
    }
    // A second pass puts the warnings before these hints. One pull can appear in both.
    for (const GitHubPull &pull : std::as_const(ready)) {
        // The line breaks keep the end of one field and the start of the next from reading as one
        // code.
        const QString text = pull.title + u'\n' + pull.body.value_or(QString()) + u'\n' + pull.headRef;
        if (!ProductionState::citedPages(text, pages).isEmpty())
            continue;
        alerts.append(pullAlert(Level::info, pull, u"El PR #%1 no cita ninguna spec"_s.arg(pull.number),
                                u"Escribe su código (S-7) en el título o la rama para que salga en su versión."_s));
    }
}

} // namespace

// Reads the pages and the clock at the time of the call, then hands over to the overload below,
// which depends only on its arguments.
QList<ProductionAlert> ProductionState::productionAlerts(const ProductionSnapshot &snapshot,
                                                         std::optional<Service> service) const
{
    return productionAlerts(snapshot, service, m_state.pages(), m_state.clock().now());
}

QList<ProductionAlert> ProductionState::productionAlerts(const ProductionSnapshot &snapshot,
                                                         std::optional<Service> service,
                                                         const QList<PageSummary> &pages, const QDateTime &now)
{
    // No service means all sections run; otherwise just the matching one does.
    const auto runs = [&service](Service section) { return !service || *service == section; };
    Alerts alerts;
    // A section missing from the snapshot is passed over without an alert.
    if (snapshot.vercel && runs(Service::vercel))
        vercelAlerts(*snapshot.vercel, alerts);
    if (snapshot.expo && runs(Service::expo))
        expoAlerts(*snapshot.expo, alerts);
    if (snapshot.appStore && runs(Service::appstore))
        appStoreAlerts(*snapshot.appStore, alerts);
    if (snapshot.play && runs(Service::googleplay))
        playAlerts(*snapshot.play, alerts);
    if (snapshot.supabase && runs(Service::supabase))
        supabaseAlerts(*snapshot.supabase, alerts);
    if (snapshot.gitHub && runs(Service::github)) {
        checkAlerts(*snapshot.gitHub, alerts);
        releaseAlert(*snapshot.gitHub, alerts);
        pullAlerts(*snapshot.gitHub, pages, now, alerts);
    }
    return alerts;
}

QList<PageSummary> ProductionState::citedPages(const QString &text) const
{
    // Most texts cite nothing: the pages are not even listed then.
    if (ReleaseText::codes(text).isEmpty())
        return {};
    return citedPages(text, m_state.pages());
}

QList<PageSummary> ProductionState::citedPages(const QString &text, const QList<PageSummary> &pages)
{
    const QStringList cited = ReleaseText::codes(text);
    if (cited.isEmpty())
        return {};
    const QSet<QString> codes(cited.cbegin(), cited.cend());
    // A page's code is only spelled out when its number is cited at all.
    QSet<int> numbers;
    // Takes the number after the hyphen: "S-7" and "S-12" give 7 and 12.
    for (const QString &code : cited)
        numbers.insert(QStringView(code).mid(code.indexOf(u'-') + 1).toInt());
    QList<PageSummary> found;
    for (const PageSummary &page : pages) {
        // A page without a number has no code and is never cited.
        if (!page.number || !numbers.contains(*page.number))
            continue;
        // The number alone is not enough: a page numbered 7 is kept only if its full code is among
        // those cited. The check above also ensures there is a code to read.
        if (codes.contains(*page.code()))
            found.append(page);
    }
    // Ordered by number and not by place in the text; pages with equal numbers keep the order of
    // `pages`.
    std::stable_sort(found.begin(), found.end(), [](const PageSummary &a, const PageSummary &b) {
        return a.number.value_or(0) < b.number.value_or(0);
    });
    return found;
}

} // namespace tavorn
