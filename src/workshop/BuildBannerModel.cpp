/*
 * Derives the banner's contents from the workshop's build state, the visible job and what the last
 * build of the page left.
 */
#include "workshop/BuildBannerModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "workshop/WorkshopState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

BuildBannerModel BuildBannerModel::of(const AppState &state, const PageSummary &page)
{
    const std::optional<PMJob> &job = state.ai().pmJob();
    BuildBannerModel model;
    model.building = state.workshop().isBuilding() && job && job->title.startsWith(u"Construir"_s);
    if (model.building) {
        // The early return leaves canStart false and pr and note empty during a build.
        model.step = job->step;
        return model;
    }
    model.heading = page.status == PageStatus::build ? u"En construcción"_s : u"¿Lista para construir?"_s;
    model.pr = state.workshop().buildPR(page.id);
    model.note = state.workshop().buildNote(page.id).value_or(QString());
    // Having no job, or one that has stopped running, allows a start.
    model.canStart = !(job && job->running);
    return model;
}

} // namespace tavorn
