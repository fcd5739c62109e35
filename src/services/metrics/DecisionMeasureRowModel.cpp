/*
 * Works out what a decision's row displays from the metrics and AI state, without touching any
 * widget. of() takes the first non-blank line of the stored result as the verdict and lets
 * verdictOf() judge its tone by fixed Spanish phrases, so rewording those phrases where they are
 * written would turn the tone to `unknown`.
 */
#include "services/metrics/DecisionMeasureRowModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "services/metrics/MetricsState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QString DecisionMeasureRowModel::checkHelp
    = u"Tavorn compara lo que se esperaba con las cifras de hoy y lo escribe en la página"_s;

DecisionMeasureRowModel::Verdict DecisionMeasureRowModel::verdictOf(const QString &line)
{
    if (line.contains(u"No se cumple"_s))
        return Verdict::bad;
    if (line.contains(u"Vamos bien"_s))
        return Verdict::good;
    return Verdict::unknown;
}

DecisionMeasureRowModel DecisionMeasureRowModel::of(const AppState &state, const PageSummary &page)
{
    DecisionMeasureRowModel model;
    model.pageID = page.id;
    model.code = page.code().value_or(QString());
    model.title = page.title;
    model.goal = state.metrics().measureGoal(page.id);
    const QString result = state.metrics().measureResult(page.id);
    // A result of "\n**Vamos bien**: 120" skips the blank line, then gives `good` and "Vamos bien:
    // 120". An empty result leaves the verdict at `none`.
    for (const QString &line : result.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        model.verdict = verdictOf(line);
        model.verdictLine = QString(line).remove(u"**"_s);
        break;
    }
    model.buttonLabel = result.isEmpty() ? u"Comprobar con Tavorn"_s : u"Volver a comprobar"_s;
    const std::optional<PMJob> &job = state.ai().pmJob();
    // The job isn't compared with this page: while one runs, the button is off whichever page it
    // belongs to.
    model.buttonEnabled = !(job && job->running);
    return model;
}

} // namespace tavorn
