/*
 * Turns the app state into one plain value with the texts, flags and data of a spec's sketches.
 * The job flags come first because both outcomes carry them. A spec without versions then returns
 * early with only the empty-state texts, leaving current unset and currentIndex at -1. Otherwise
 * one version is picked, and its decision, comments, HTML and notes are all looked up by its id.
 */
#include "sketches/SpecSketchesTabModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "platform/RelativeDate.h"
#include "sketches/SketchesState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

SpecSketchesTabModel SpecSketchesTabModel::of(const AppState &state, const QUuid &specID,
                                              const std::optional<QUuid> &selected)
{
    SpecSketchesTabModel model;
    const std::optional<PMJob> job = state.ai().pmJob();
    model.jobRunning = job && job->running;
    // The job is recognised by the start of its title alone, so a sketch job titled otherwise
    // would set jobRunning but not working.
    model.working = model.jobRunning && job->title.startsWith(sketchJobPrefix);
    model.step = job ? job->step : QString();

    model.versions = state.sketches().ofSpec(specID);
    if (model.versions.isEmpty()) {
        if (model.working) {
            model.emptyTitle = u"Tavorn está bocetando…"_s;
            model.emptyDetail = model.step;
        } else {
            model.emptyTitle = u"Aún no hay bocetos"_s;
            model.emptyDetail = u"Tavorn dibuja las pantallas de esta spec a partir de lo que dice, lo aprendido en "
                                u"Research y el sistema de diseño de tu código en GitHub.\nGasta de tu suscripción "
                                u"de Claude: unos minutos de trabajo."_s;
        }
        return model;
    }

    // Index 0 stands when nothing is selected or the selected id is not in the list. With versions
    // 3, 2 and 1 and the id of version 2 selected, the segments are v3, v2, v1 and the index
    // becomes 1.
    model.currentIndex = 0;
    for (qsizetype i = 0; i < model.versions.size(); ++i) {
        model.segments.append(u"v"_s + QString::number(model.versions[i].version));
        if (selected && model.versions[i].id == *selected)
            model.currentIndex = int(i);
    }
    const Sketch current = model.versions[model.currentIndex];
    model.current = current;

    model.decision = state.sketches().decision(current.id);
    // A decision without a code still gets a title: "Elegida · decisión".
    if (model.decision)
        model.chosenTitle = u"Elegida · "_s + model.decision->code().value_or(u"decisión"_s);

    model.comments = state.sketches().sketchComments(current.id);
    model.sketchProminent = !model.comments.isEmpty();
    model.sketchTitle = model.comments.isEmpty()
        ? u"Nueva versión"_s
        : u"Aplicar los comentarios → v"_s + QString::number(current.version + 1);

    model.html = state.sketches().sketchHTML(current.id);
    const QString notes = state.sketches().sketchNotes(current.id);
    model.notes = notes.isEmpty() ? u"Sin notas."_s : notes;
    model.versionLine = u"v"_s + QString::number(current.version) + u" · "_s
        + RelativeDate::format(current.editedAt, state.clock().now());
    return model;
}

QString SpecSketchesTabModel::exportFileName(const QString &code, int version)
{
    return (code.isEmpty() ? u"Boceto"_s : code) + u" v"_s + QString::number(version) + u".html"_s;
}

} // namespace tavorn
