/*
 * Gathers the gallery's cards from the application state as plain values that hold no widgets. The
 * view builds a fresh model on each redraw and compares it with the last one, so whatever should
 * cause a redraw has to be a field of the card.
 */
#include "sketches/SketchGalleryModel.h"

#include "app/AppState.h"
#include "sketches/SketchesState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QString SketchGalleryModel::emptyTitle = u"Aún no hay bocetos"_s;
const QString SketchGalleryModel::emptyDetail
    = u"Abre una spec y ve a su pestaña «Bocetos».\nAquí verás juntos los de todo el producto."_s;

SketchGalleryModel SketchGalleryModel::of(const AppState &state)
{
    SketchGalleryModel model;
    for (const SketchedSpec &entry : state.sketches().sketchedSpecs()) {
        // A spec without a code still gets its card, with an empty code.
        const QString code = entry.spec.code().value_or(QString());
        model.cards.append({entry.spec.id, code, entry.spec.title, entry.latest.version, entry.latest.editedAt,
                            state.sketches().sketchHTML(entry.latest.id), u"Abrir los bocetos de "_s + code});
    }
    return model;
}

} // namespace tavorn
