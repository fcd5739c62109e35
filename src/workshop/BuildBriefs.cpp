/*
 * Builds the brief a build starts from, out of a spec, a stored analysis report or an insight. The
 * functions keep no state between them: each fills a new brief with an id, title, slug, pages and
 * a Spanish task text, and returns it by value. Optional parts of the source, such as a missing
 * code, kind or page, only shorten the result.
 */
#include "workshop/BuildBriefs.h"

#include "app/AppState.h"
#include "model/PageSummary.h"
#include "platform/Text.h"
#include "pm/PMInsight.h"
#include "pm/PMReport.h"
#include "sketches/SketchesState.h"

using namespace Qt::StringLiterals;

namespace tavorn::BuildBriefs {

BuildBrief forSpec(const PageSummary &spec, const AppState &state)
{
    const QString code = spec.code().value_or(QString());
    BuildBrief brief;
    // A new id on each call, so two briefs made from the same spec do not compare equal.
    brief.id = QUuid::createUuid();
    // Without a code the joined text starts with the space, which the trim removes: " Login"
    // becomes "Login".
    brief.title = Text::trimBlanks(code + u' ' + spec.title);
    brief.slug = BuildBrief::branchSlug(brief.title);
    brief.specID = spec.id;
    brief.pages.append(spec.id);
    std::optional<QUuid> chosenSketch;
    bool decided = false;
    for (const Sketch &sketch : state.sketches().ofSpec(spec.id)) {
        const std::optional<PageSummary> decision = state.sketches().decision(sketch.id);
        if (!decision)
            continue;
        brief.pages.append(decision->id);
        decided = true;
        // Only the first sketch with a decision counts as chosen; later ones still add their
        // decision page.
        if (!chosenSketch)
            chosenSketch = sketch.id;
    }
    if (chosenSketch)
        brief.pages.append(*chosenSketch);
    brief.task = u"Construye la spec "_s + code + u" «"_s + spec.title
        + u"»: que cumpla todos sus criterios de aceptación"_s
        + (decided ? u", siguiendo el boceto elegido y su decisión."_s : u"."_s);
    return brief;
}

BuildBrief forReport(const PMReport &report)
{
    // A report without a known kind is called "Análisis" in the title and task, while its slug is
    // made from "analisis " alone.
    const std::optional<PMAnalysis> analysis = report.kind();
    const QString named = analysis ? analysis->title() : u"Análisis"_s;
    BuildBrief brief;
    brief.id = QUuid::createUuid();
    brief.title = named + u": mejoras"_s;
    brief.slug = BuildBrief::branchSlug(u"analisis "_s + (analysis ? analysis->title() : QString()));
    if (report.pageID)
        brief.pages.append(*report.pageID);
    brief.task = u"Aplica en el código lo que propone el análisis «"_s + named + u"»: "_s + report.summary
        + u"\nEmpieza por lo más importante y deja fuera lo que necesite una decisión de la persona (dilo en el "
          "PR)."_s;
    return brief;
}

BuildBrief forInsight(const PMInsight &insight)
{
    const QString title = insight.displayTitle();
    BuildBrief brief;
    brief.id = QUuid::createUuid();
    brief.title = title;
    // The prefix goes into the slug only; the title stays as the insight shows it.
    brief.slug = BuildBrief::branchSlug(insight.isSecurity() ? u"seguridad "_s + title : title);
    if (insight.pageID)
        brief.pages.append(*insight.pageID);
    brief.task = title + u".\n"_s + insight.reason;
    if (!insight.actionPrompt.isEmpty())
        brief.task += u"\nLo que propone Tavorn: "_s + insight.actionPrompt;
    return brief;
}

} // namespace tavorn::BuildBriefs
