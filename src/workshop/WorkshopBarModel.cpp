#include "workshop/WorkshopBarModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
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
        model.badge = state.isChange(*page) ? u"Cambio"_s : page->status.label();
    }
    model.branch = workshop.branch;
    model.usage = usageText(state.ai().claudeUsage());
    model.running = state.workshop().workshopRunning() == workshop.specID;
    model.pullRequest = pullRequestOf(workshop.prURL, state.workshop().buildPR(workshop.specID));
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

std::optional<QUrl> WorkshopBarModel::pullRequestOf(const std::optional<QString> &workshopPR,
                                                    const std::optional<QUrl> &buildPR)
{
    const QString text = workshopPR ? *workshopPR : buildPR ? buildPR->toString() : QString();
    const QUrl url(text, QUrl::StrictMode);
    // Read back from the settings file, so opened only as a web page.
    if (text.isEmpty() || !url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace tavorn
