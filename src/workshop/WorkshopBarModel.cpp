#include "workshop/WorkshopBarModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "github/GitHubFeature.h"
#include "workshop/WorkshopPage.h"
#include "workshop/WorkshopState.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

WorkshopBarModel WorkshopBarModel::of(const AppState &state, const Workshop &workshop)
{
    WorkshopBarModel model;
    const std::optional<PageSummary> page = WorkshopPage::find(state, workshop.specID);
    model.title = page ? page->title : u"Sin título"_s;
    if (page) {
        model.code = page->code().value_or(QString());
        model.badge = state.workshop().isChange(*page) ? u"Cambio"_s : page->status.label();
    }
    model.branch = workshop.branch;
    model.usage = usageText(state.ai().claudeUsage());
    model.running = state.workshop().workshopRunning() == workshop.specID;
    model.saving = state.workshop().saves().isHeld(workshop.specID.toString());
    model.pullRequest = pullRequestOf(workshop, state.workshop().buildPR(workshop.specID),
                                      state.workshop().buildPRBranch(workshop.specID), state.github().endpoints().web);
    return model;
}

std::optional<QString> WorkshopBarModel::usageText(const std::optional<ClaudeUsage> &usage)
{
    if (!usage || !usage->fiveHour)
        return std::nullopt;
    const double used = usage->fiveHour->used;
    // A share past 100 times the plan is no reading anybody could make.
    if (!std::isfinite(used) || std::abs(used) > 100)
        return std::nullopt;
    return u"◔ %1 % de tu plan"_s.arg(usage->fiveHour->percent());
}

std::optional<QUrl> WorkshopBarModel::pullRequestOf(const Workshop &workshop, const std::optional<QUrl> &buildPR,
                                                    const std::optional<QString> &buildBranch, const QUrl &gitHubWeb)
{
    // A build works on a branch of its own: its pull request is another
    // branch's unless the workshop took over that very branch.
    const bool buildsOwn = buildPR && buildBranch == workshop.branch;
    const QString text = workshop.prURL ? *workshop.prURL : buildsOwn ? buildPR->toString() : QString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Read back from the settings file, so opened only as a web page.
    const bool onGitHub = gitHubWeb.isValid() && !gitHubWeb.host().isEmpty() && gitHubWeb.isParentOf(url);
    if (url.scheme() != u"https"_s && !onGitHub)
        return std::nullopt;
    return url;
}

} // namespace tavorn
