/*
 * Derives everything the section shows from the application state, with no widgets involved, so
 * two results can be compared to decide on a rebuild. The comments give the cards and either a
 * count or an empty line; the current job decides between its row and the review button.
 */
#include "pm/PMCommentsSectionModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "pm/PMState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

PMCommentsSectionModel PMCommentsSectionModel::of(const AppState &state, const QUuid &pageID)
{
    const auto &job = state.ai().pmJob();
    const bool running = job && job->running;
    const bool reviewing = reviewRuns(job);
    const QList<PMComment> comments = state.pm().pmComments().value(pageID);

    PMCommentsSectionModel model;
    for (const PMComment &comment : comments) {
        model.comments.append(
            {comment, comment.quote.isEmpty() ? std::nullopt : std::optional(u"«"_s + comment.quote + u"»"_s)});
    }
    if (comments.isEmpty())
        model.emptyLine = reviewing ? PMCommentsSectionModel::reviewing : noComments;
    else
        model.count = comments.size();
    model.showsJobRow = reviewing || reviewFailed(state, pageID);
    model.reviewLabel = comments.isEmpty() ? u"Revisar con Tavorn"_s : u"Revisar de nuevo"_s;
    // Any running job blocks the button, not just a review: while "Documentar X" runs, the button
    // stays in view but disabled.
    model.reviewEnabled = !running;
    return model;
}

bool PMCommentsSectionModel::reviewRuns(const std::optional<PMJob> &job)
{
    return job && job->running && job->title.startsWith(u"Revisar"_s);
}

bool PMCommentsSectionModel::reviewFailed(const AppState &state, const QUuid &pageID)
{
    const auto &job = state.ai().pmJob();
    // A failure shows only on the page the job came from, unlike a running review, which shows on
    // every page.
    return job && !job->running && job->error && state.ai().pmJobOrigin().screen == PMJobOrigin::page(pageID);
}

void PMCommentsSectionModel::review(AppState &state, const QUuid &pageID)
{
    // A status not yet known counts as not logged in.
    const auto &claude = state.ai().claudeStatus();
    if (claude && claude->loggedIn)
        startStateTask(state, state.pm().reviewPage(pageID));
    else
        state.sheets().setShowingAISettings(true);
}

} // namespace tavorn
