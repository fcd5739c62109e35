/*
 * Turns a product's snapshot, or the lack of one, into the rows, counts and texts of the lower
 * area, so the widgets only have to draw them. of() fills one model in steps: activity and
 * attention for each service, then the pulls or the Supabase cards when the snapshot holds that
 * state. Lists are cut to the limits in the header while the counts keep the full number.
 * Addresses that come from a service pass through ProductionLinks::web() and may end up as no
 * link.
 */
#include "services/production/ProductionSideModel.h"

#include "app/AppState.h"
#include "github/ReleaseText.h"
#include "platform/Clock.h"
#include "platform/RelativeDate.h"
#include "services/production/ProductionLinks.h"
#include "services/production/ProductionState.h"
#include "services/production/ProductionView.h"
#include "ui/style/Theme.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

void fillActivity(ProductionSideModel &model, Service service, const std::optional<ProductionSnapshot> &snapshot)
{
    if (service == Service::googleplay) {
        model.activityTitle = u"Canales"_s;
        model.showsChannels = true;
        if (snapshot && snapshot->play)
            model.channels = ProductionSideModel::channelsOf(*snapshot->play);
        // An empty list has two texts: without a snapshot the data is still being read, with one
        // there is nothing to list.
        if (model.channels.isEmpty())
            model.activityEmpty = snapshot ? u"Ningún canal tiene versiones."_s : u"Leyendo…"_s;
        return;
    }
    model.activityTitle = u"Lo que ha pasado"_s;
    // mid() keeps the first 20 events in the order events() gives them, and the whole list when it
    // is shorter.
    model.history = ProductionTimeline::events(service, snapshot).mid(0, ProductionSideModel::historyShown);
    if (model.history.isEmpty())
        model.activityEmpty = snapshot ? u"Nada todavía."_s : u"Leyendo…"_s;
}

void fillAttention(ProductionSideModel &model, const AppState &state, Service service,
                   const std::optional<ProductionSnapshot> &snapshot)
{
    // Leaving here keeps allGood false and the count unset, so nothing is called in order before
    // the first read.
    if (!snapshot)
        return;
    // A service that could not be read is no service in order.
    if (const std::optional<QString> error = snapshot->errorOf(service)) {
        model.alerts.append({ProductionAlert::Level::warn, u"No se ha podido leer "_s + service.name(), *error,
                             std::nullopt, QString()});
    } else if (snapshot->unreachable.contains(service)) {
        model.alerts.append(
            {ProductionAlert::Level::warn, u"No se ha podido contactar con "_s + service.name(),
             u"Lo que ves es de "_s + RelativeDate::format(snapshot->readAt(service), state.clock().now()) + u"."_s,
             std::nullopt, QString()});
    }
    // These follow the row for a failed or unreachable read, which is appended first so that it
    // heads the list.
    for (const ProductionAlert &alert : state.production().productionAlerts(*snapshot, service)) {
        ProductionSideModel::AlertRow row{alert.level, alert.title, alert.detail, std::nullopt, QString()};
        if (alert.link && alert.action) {
            // web() may refuse the address. The row then has an action text but no link, so a
            // button has to depend on the link and not on the text.
            row.link = ProductionLinks::web(alert.link->toString());
            row.action = *alert.action;
        }
        model.alerts.append(row);
    }
    model.allGood = model.alerts.isEmpty();
    if (!model.alerts.isEmpty())
        model.attentionCount = int(model.alerts.size());
}

void fillSupabase(ProductionSideModel &model, const SupabaseState &supabase)
{
    model.showsSupabase = true;
    for (const SupabaseServiceHealth &service : supabase.services)
        model.health.append({service.label(), service.ok()});
    // A paused project gets its own text, so that missing health data is not taken for a failed
    // read.
    if (model.health.isEmpty())
        model.healthEmpty = supabase.project.isPaused() ? u"El proyecto está en pausa."_s : u"Sin datos de salud."_s;
    // The count stays unset for zero and otherwise covers all lints, not only the rows. With 11
    // lints the count is 11, 8 rows are listed and allLints is set; with exactly 8 there is no
    // such link.
    if (!supabase.security.isEmpty())
        model.lintCount = int(supabase.security.size());
    model.lints = ProductionSideModel::lintsOf(supabase);
    if (supabase.security.size() > ProductionSideModel::lintsShown)
        model.allLints = ProductionLinks::supabaseDashboard(supabase.project.ref, u"/advisors/security"_s);
}

// The order of the tests decides when more than one holds: halted comes before staged, and staged
// before draft. A release that is none of these gets green.
ColorPair releaseDot(const GooglePlayRelease &release)
{
    if (release.halted())
        return Theme::red;
    if (release.staged())
        return ProductionView::infoBlue;
    if (release.draft())
        return Theme::borderStrong;
    return Theme::green;
}

} // namespace

QList<ProductionSideModel::Channel> ProductionSideModel::channelsOf(const GooglePlayState &play)
{
    QList<Channel> channels;
    for (const GooglePlayTrack &track : play.ordered()) {
        Channel channel{track.name, track.label(), {}};
        for (const GooglePlayRelease &release : track.releases) {
            QString codes;
            // The codes may be missing or an empty list; both leave the text empty, and the view
            // then adds no label for it.
            if (release.versionCodes && !release.versionCodes->isEmpty())
                codes = u"código "_s + release.versionCodes->join(u", "_s);
            channel.releases.append({releaseDot(release), release.label(), codes, release.statusLabel()});
        }
        channels.append(channel);
    }
    return channels;
}

QList<ProductionSideModel::PullBlock> ProductionSideModel::pullsOf(const AppState &state, const GitHubState &gitHub)
{
    QList<PullBlock> blocks;
    // The product's pages are listed once, and only if some pull cites a code.
    std::optional<QList<PageSummary>> pages;
    for (const GitHubPull &pull : gitHub.openPulls.mid(0, pullsShown)) {
        // A pull that does not say whether it is a draft counts as not being one.
        PullBlock block{pull.number, pull.title, ProductionLinks::web(pull.htmlUrl), pull.draft.value_or(false), {}};
        // A code may be cited in the title, the body or the branch name. The line breaks keep the
        // end of one text from joining the start of the next.
        const QString cites = pull.title + u'\n' + pull.body.value_or(QString()) + u'\n' + pull.headRef;
        if (!ReleaseText::codes(cites).isEmpty()) {
            if (!pages)
                pages = state.pages();
            for (const PageSummary &page : ProductionState::citedPages(cites, *pages))
                block.cited.append({page.id, page.kind, page.code().value_or(QString()), page.title});
        }
        blocks.append(block);
    }
    return blocks;
}

// Keeps the first 8 lints in the order of the state. A lint whose remediation is missing or
// refused by web() is still listed, without a guide.
QList<ProductionSideModel::LintRow> ProductionSideModel::lintsOf(const SupabaseState &supabase)
{
    QList<LintRow> rows;
    for (const SupabaseLint &lint : supabase.security.mid(0, lintsShown)) {
        std::optional<QUrl> guide;
        if (lint.remediation)
            guide = ProductionLinks::web(*lint.remediation);
        rows.append({lint.title, lint.plainDetail(), lint.isError(), guide});
    }
    return rows;
}

ProductionSideModel ProductionSideModel::of(const AppState &state, Service service,
                                            const std::optional<ProductionSnapshot> &snapshot)
{
    ProductionSideModel model;
    fillActivity(model, service, snapshot);
    fillAttention(model, state, service, snapshot);
    if (service == Service::github && snapshot && snapshot->gitHub) {
        // Counts all open pulls, while pullsOf() keeps the first 10. Zero is set as well, unlike
        // the lint count, and gives a card that says there are none.
        model.pullCount = int(snapshot->gitHub->openPulls.size());
        model.pulls = pullsOf(state, *snapshot->gitHub);
    }
    if (service == Service::supabase && snapshot && snapshot->supabase)
        fillSupabase(model, *snapshot->supabase);
    return model;
}

} // namespace tavorn
