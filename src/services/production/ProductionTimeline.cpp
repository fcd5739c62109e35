#include "services/production/ProductionTimeline.h"

#include "services/connections/HostingSections.h"
#include "services/production/ProductionLinks.h"
#include "services/production/ProductionView.h"
#include "ui/style/Theme.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr ColorPair releasePink{0xF57EB6, 0xD14A8B};

// The first line with more than whitespace in it, trimmed; "\n  Fix login \nDetails" gives "Fix
// login". Text without such a line gives an empty string, which callers must test before joining
// it to other words.
QString firstLine(const QString &text)
{
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

// "Build de iOS 1.4.0 (27)", without a trailing space when the version is
// not known.
QString withVersion(const QString &text, const QString &version)
{
    return version.isEmpty() ? text : text + u' ' + version;
}

void gitHubEvents(const GitHubState &state, QList<ProductionEvent> &events)
{
    for (const GitHubCommit &commit : state.commits) {
        // A commit without a date is kept and dated distantPast(), so it sinks to the end of the
        // history instead of vanishing.
        events.append({commit.sha, commit.date().value_or(ProductionTimeline::distantPast()),
                       u"arrow.triangle.branch"_s, Theme::textMuted, commit.title(),
                       u"GitHub · "_s + commit.who() + u" · "_s + commit.sha.left(7),
                       ProductionLinks::web(commit.htmlUrl)});
    }
    // At most one release row, and only once it has a publication date; unlike a commit, a release
    // without one is left out. The id is a bare number, so a prefix marks it among the other rows:
    // 42 becomes "release-42".
    if (state.latestRelease && state.latestRelease->publishedAt) {
        const GitHubRelease &release = *state.latestRelease;
        events.append({u"release-"_s + QString::number(release.id), *release.publishedAt, u"shippingbox"_s, releasePink,
                       u"Release "_s + release.tagName + u" publicado"_s, u"GitHub · se creó su versión en Tavorn"_s,
                       ProductionLinks::web(release.htmlUrl)});
    }
}

void vercelEvents(const VercelState &state, QList<ProductionEvent> &events)
{
    for (const VercelDeployment &deployment : state.deployments) {
        QString word;
        ColorPair color;
        // The first test that holds decides both word and colour. A status that none of them
        // accepts is shown as it came, in lower case and faint, so a new one still gets a row:
        // "QUEUED" would read "queued".
        if (deployment.failed()) {
            word = u"ha fallado"_s;
            color = Theme::red;
        } else if (deployment.building()) {
            word = u"en marcha"_s;
            color = ProductionView::infoBlue;
        } else if (deployment.isReady()) {
            word = u"en línea"_s;
            color = Theme::green;
        } else {
            word = deployment.status().toLower();
            color = Theme::textFaint;
        }
        // Stays empty when the deployment has no inspector address; the row is still added,
        // without a link.
        std::optional<QUrl> link;
        if (deployment.inspectorUrl)
            link = ProductionLinks::web(*deployment.inspectorUrl);
        events.append({deployment.uid, deployment.date(), u"globe"_s, color, u"Despliegue en la web: "_s + word,
                       u"Vercel · "_s + deployment.title(), link});
    }
}

void expoEvents(const ExpoState &state, QList<ProductionEvent> &events)
{
    // Holds `state` by reference, so it must not outlive this call; it is only used to fill in
    // links while the rows are built.
    const auto page = [&state](const QString &path) { return HostingSections::expoURL(state.app, path); };
    for (const ExpoBuild &build : state.builds) {
        QString word;
        ColorPair color;
        if (build.failed()) {
            word = u"ha fallado"_s;
            color = Theme::red;
        } else if (build.running()) {
            word = u"en marcha"_s;
            color = ProductionView::infoBlue;
        } else if (build.finished()) {
            word = u"lista"_s;
            color = Theme::green;
        } else {
            word = build.status.toLower();
            color = Theme::textFaint;
        }
        // The parts of the second line that are known: the profile, then the first non-blank line
        // of the commit message. Profile "production" and message "Fix login\n\nDetails" give
        // "Expo · production · Fix login".
        QStringList effect;
        if (build.buildProfile)
            effect.append(*build.buildProfile);
        if (build.gitCommitMessage) {
            const QString message = firstLine(*build.gitCommitMessage);
            if (!message.isEmpty())
                effect.append(message);
        }
        // Dated by completion when there is one, else by creation, so a build moves up the history
        // when it ends.
        events.append({build.id, build.completedAt.value_or(build.createdAt), u"hammer"_s, color,
                       withVersion(u"Build de "_s + build.platformName(), build.version()) + u": "_s + word,
                       u"Expo · "_s + effect.join(u" · "_s), page(u"builds/"_s + build.id)});
    }
    for (const ExpoSubmission &submission : state.submissions) {
        QString word;
        if (submission.failed())
            word = u"ha fallado"_s;
        else if (submission.running())
            word = u"en marcha"_s;
        else if (submission.finished())
            word = u"hecho"_s;
        else
            word = submission.status.toLower();
        // Only failure and success have colours of their own. An unrecognised status shares the
        // blue of a running submission, whereas an unrecognised build status is faint.
        const ColorPair color = submission.failed() ? Theme::red
            : submission.finished()                 ? Theme::green
                                                    : ProductionView::infoBlue;
        events.append({submission.id, submission.completedAt.value_or(submission.createdAt), u"paperplane"_s, color,
                       withVersion(u"Envío a "_s + submission.storeName(), submission.version()) + u": "_s + word,
                       u"Expo · "_s + (submission.isIOS() ? u"iOS"_s : u"Android"_s), page(u"submissions"_s)});
    }
    // Updates published together share a group, and one row stands for the whole group. The first
    // in the list wins: groups A, A, B give two rows, the first A and B, with the message, branch
    // and date of those two.
    QSet<QString> groups;
    for (const ExpoUpdate &update : state.updates) {
        if (groups.contains(update.group))
            continue;
        groups.insert(update.group);
        QString effect = u"Expo · rama "_s + update.branch.value_or(u"?"_s);
        if (update.runtime)
            effect += u" · runtime "_s + *update.runtime;
        events.append({update.id, update.createdAt, u"arrow.down.circle"_s, Theme::textMuted,
                       u"Actualización OTA: "_s + update.message.value_or(u"sin mensaje"_s), effect,
                       page(u"updates"_s)});
    }
}

void appStoreEvents(const AppStoreState &state, QList<ProductionEvent> &events)
{
    // Both pages depend on the app alone, so they are worked out once and shared by all rows of
    // their kind.
    const std::optional<QUrl> distribution = ProductionLinks::appStoreConnect(state.appID, u"distribution"_s);
    const std::optional<QUrl> testFlight = ProductionLinks::appStoreConnect(state.appID, u"testflight"_s);
    for (const AppStoreVersion &version : state.versions) {
        // A version without a creation date gets no row; it is not sent to the end of the history
        // as an undated commit is.
        if (!version.createdAt)
            continue;
        // The order matters where a version meets more than one test: rejected comes before live,
        // live before in review, and that before waiting for the user.
        const ColorPair color = version.isRejected() ? Theme::red
            : version.isLive()                       ? Theme::green
            : version.inReview()                     ? ProductionView::infoBlue
            : version.waitingForYou()                ? Theme::accent
                                                     : Theme::textFaint;
        events.append({version.id, *version.createdAt, u"storefront"_s, color,
                       u"Versión "_s + version.version + u" de "_s + version.platformName() + u": "_s
                           + version.stateLabel().toLower(),
                       u"App Store · creada en App Store Connect"_s, distribution});
    }
    for (const AppStoreBuild &build : state.builds) {
        // Expiry is looked at last, so a build that failed and has since expired still reads as
        // failed. The colour below has no case for expiry: an expired build is as muted as a ready
        // one.
        const QString word = build.failed() ? u"no se pudo procesar"_s
            : build.processingNow()         ? u"procesando"_s
            : build.expired                 ? u"caducada"_s
                                            : u"lista"_s;
        const ColorPair color = build.failed() ? Theme::red
            : build.processingNow()            ? ProductionView::infoBlue
                                               : Theme::textMuted;
        events.append({build.id, build.uploadedAt, u"hammer"_s, color,
                       u"Build "_s + build.label() + u" de "_s + build.platformName() + u" subida: "_s + word,
                       u"App Store · TestFlight"_s, testFlight});
    }
}

void supabaseEvents(const SupabaseState &state, QList<ProductionEvent> &events)
{
    const std::optional<QUrl> project = ProductionLinks::supabaseDashboard(state.project.ref);
    // The five newest; one whose version is not a date is dropped, not
    // replaced by an older one.
    for (const SupabaseMigration &migration : state.migrations.mid(0, 5)) {
        const std::optional<QDateTime> date = migration.date();
        if (!date)
            continue;
        // The version is both the source of the date and the id of the row, prefixed to tell it
        // from the ids of other rows.
        events.append({u"migration-"_s + migration.version, *date, u"cylinder.split.1x2"_s, Theme::textMuted,
                       u"Migración: "_s + migration.title(), u"Supabase · aplicada en "_s + state.project.name,
                       project});
    }
}

} // namespace

QDateTime ProductionTimeline::distantPast()
{
    // A real, valid date, so the sort compares it like any other. It is fixed in UTC and does not
    // shift with the machine's time zone.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// No snapshot, a service whose state is absent from it, and a service without a history all give
// an empty list; callers cannot tell these cases apart.
QList<ProductionEvent> ProductionTimeline::events(Service service, const std::optional<ProductionSnapshot> &snapshot)
{
    QList<ProductionEvent> events;
    if (!snapshot)
        return events;
    switch (service) {
    case Service::github:
        if (snapshot->gitHub)
            gitHubEvents(*snapshot->gitHub, events);
        break;
    case Service::vercel:
        if (snapshot->vercel)
            vercelEvents(*snapshot->vercel, events);
        break;
    case Service::expo:
        if (snapshot->expo)
            expoEvents(*snapshot->expo, events);
        break;
    case Service::appstore:
        if (snapshot->appStore)
            appStoreEvents(*snapshot->appStore, events);
        break;
    case Service::supabase:
        if (snapshot->supabase)
            supabaseEvents(*snapshot->supabase, events);
        break;
    default:
        break;
    }
    // Stability matters because ties are common: undated commits all share distantPast(), and an
    // unstable sort could shuffle them between redraws. The comparison must stay strict, since >=
    // would call two equal dates each before the other, which the sort does not allow.
    std::stable_sort(events.begin(), events.end(),
                     [](const ProductionEvent &a, const ProductionEvent &b) { return a.date > b.date; });
    return events;
}

} // namespace tavorn
