/*
 * Works out what the create-project sheet shows and whether the creation may start, reading the
 * state without changing it. The recommendation marks one card and gives it its reason. The typed
 * name becomes the slug behind both the folder and the first check, and a chain of tests then
 * picks a single blocker. The footer and part of the help depend on that blocker, so they are
 * written last. reason() is asked separately, when the creation starts.
 */
#include "start/CreateProjectSheetModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "model/BuildBrief.h"
#include "start/ProjectState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

CreateProjectSheetModel CreateProjectSheetModel::of(const AppState &state, const Product &product, ProjectStack stack,
                                                    const QString &name)
{
    const ProjectState &project = state.project();
    const StackRecommendation recommendation = project.recommendedStack();
    CreateProjectSheetModel model;
    model.heading = u"Crear el proyecto de "_s + product.name;
    for (const ProjectStack each : ProjectStack::allCases()) {
        const bool recommended = each == recommendation.stack;
        model.cards.append(
            Card{each, each == stack, recommended,
                 recommended ? std::optional<QString>(u"Por qué: "_s + recommendation.reason) : std::nullopt});
    }
    const QString slug = BuildBrief::slugify(name);
    // Filled in even when the slug is refused below; an empty slug gives "~/Tavorn/".
    model.folder = u"~/Tavorn/"_s + slug;
    model.decision = u"Tecnología de "_s + product.name + u", con su porqué"_s;
    // Needs both a known usage and a five-hour window in it; otherwise plan stays unset and the
    // sheet hides the line.
    if (const std::optional<ClaudeUsage> &usage = state.ai().claudeUsage(); usage && usage->fiveHour)
        model.plan = planLine(*usage->fiveHour);
    model.researchWarning = !project.newProductDone(product).contains(NewProductStep::research);

    // The first test that hits wins, so no status together with a running job gives
    // noClaudeStatus. The order also guards the reads: status is dereferenced only after the
    // branch for a missing one, and its path only once it is known to be set.
    const std::optional<ClaudeCode::Status> &status = state.ai().claudeStatus();
    const std::optional<PMJob> &job = state.ai().pmJob();
    // A slug that cannot name a GitHub repository counts as none.
    if (slug.isEmpty() || !ProjectState::isRepositorySlug(slug))
        model.blocker = Blocker::noSlug;
    else if (!status)
        model.blocker = Blocker::noClaudeStatus;
    else if (!status->loggedIn)
        model.blocker = Blocker::signedOut;
    else if (!status->path || !ProjectState::findGh(*status->path))
        model.blocker = Blocker::noGh;
    else if (job && job->running)
        model.blocker = Blocker::jobRunning;
    // Follows the login, not the blocker: while logged in, a refused name or a running job keeps
    // the ordinary text. noGh is reached only when logged in and replaces it below.
    model.createHelp = status && status->loggedIn ? u"Crear el repositorio y la base del código"_s
                                                  : u"Necesito Claude Code con tu sesión iniciada en este ordenador"_s;
    if (model.blocker == Blocker::noGh) {
        model.createHelp = u"Necesito gh para crear el repositorio en tu GitHub"_s;
        model.footer = u"No encuentro gh en este ordenador: instala GitHub CLI y entra con «gh auth login» para "
                       "crear el proyecto."_s;
    } else {
        model.footer = u"Nada se publica: el código queda en tu GitHub privado. Necesita gh con tu sesión."_s;
    }
    return model;
}

QString CreateProjectSheetModel::reason(const AppState &state, ProjectStack chosen)
{
    const StackRecommendation recommendation = state.project().recommendedStack();
    return chosen == recommendation.stack ? recommendation.reason : u"Elegida por la persona."_s;
}

QString CreateProjectSheetModel::planLine(const ClaudeUsage::Window &fiveHour)
{
    return QString::number(fiveHour.percent()) + u" % de las 5 h · esto gasta bastante"_s;
}

} // namespace tavorn
