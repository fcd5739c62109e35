/*
 * Works out what the card shows for one product, and carries out the button of each step but the
 * project one. `of` reads the stored product, the steps ProjectState counts as done and the
 * running job, and gives back a plain value that the card can compare with the last. The hidden
 * flag lives in the settings under a key made from the product's id, written by `hide` and read by
 * `of`.
 */
#include "start/NewProductPathModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "platform/Uuid.h"
#include "start/ProjectState.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A step's advice and the label of the button that leads to it.
struct Note
{
    QString text;
    QString button;
};

// Indexed by the step's number less one; the last step never has a note (the
// card hides before it would be current).
const Note notes[] = {
    {u"Empieza contándome tu idea: para quién es y qué problema resuelve."_s, u"Tengo una idea"_s},
    {u"Antes de construir, comprueba que el problema existe: prepara una pregunta y habla con 5 personas."_s,
     u"Ir a Research"_s},
    {u"Con lo aprendido, decide lo mínimo para probarlo: pasa a Concepto las ideas del MVP."_s, u"Ver las ideas"_s},
    {u"Ya sabes qué construir y para quién. Te propongo la tecnología y monto la base con tu Claude Code."_s,
     u"Crear el proyecto"_s},
    {u"Construye cada spec del MVP con Claude Code: un PR por spec, que fusionas tú."_s, u"Ir al tablero"_s},
    {u"Conecta dónde se publica (Vercel o Expo) para lanzar la primera versión."_s, u"Conectar servicio"_s},
    {QString(), QString()},
};
// Keeps the table as long as the last step's number, 7, so that looking up id less one cannot run
// past its end.
static_assert(std::size(notes) == std::size_t(NewProductStep::measure));

// Returns a copy, or nothing when no stored product has that id.
std::optional<Product> storedProduct(const AppState &state, const QUuid &productID)
{
    const QList<Product> products = state.products();
    const auto found = std::find_if(products.cbegin(), products.cend(),
                                    [&](const Product &product) { return product.id == productID; });
    return found == products.cend() ? std::nullopt : std::optional<Product>(*found);
}

} // namespace

QString NewProductPathModel::hiddenKey(const QUuid &productID)
{
    return u"newProduct.hidden."_s + Uuid::upper(productID);
}

void NewProductPathModel::hide(UserDefaults &defaults, const QUuid &productID)
{
    defaults.setValue(hiddenKey(productID), true);
}

NewProductPathModel NewProductPathModel::of(const AppState &state, const QUuid &productID)
{
    NewProductPathModel model;
    const std::optional<Product> product = storedProduct(state, productID);
    // A product that is gone or hidden gets the untouched model, with no rows.
    if (!product || state.defaults().boolean(hiddenKey(productID), false))
        return model;
    const ProjectState &project = state.project();
    const QSet<NewProductStep> done = project.newProductDone(*product);
    const QList<NewProductStep> &steps = NewProductStep::allCases();
    // The first step not done, in order, even if later ones are: with idea and mvp done, research
    // is current and mvp still has its tick.
    const auto current
        = std::find_if(steps.cbegin(), steps.cend(), [&](NewProductStep step) { return !done.contains(step); });
    // Project, build and publish done are enough to end the path, even if research was skipped. As
    // measure comes last, it could be current only with those three done, so it never is.
    if (current == steps.cend()
        || (done.contains(NewProductStep::project) && done.contains(NewProductStep::build)
            && done.contains(NewProductStep::publish)))
        return model;

    model.isVisible = true;
    model.current = *current;
    for (const NewProductStep step : steps) {
        const Mark mark = done.contains(step) ? Mark::done : step == model.current ? Mark::current : Mark::pending;
        model.rows.append(Row{step, mark, project.newProductDetail(step, *product)});
    }
    // Ids start at 1 and the table at 0: the project step, 4, takes notes[3].
    const Note &note = notes[model.current.id() - 1];
    model.note = note.text;
    model.button = note.button;
    if (model.current == NewProductStep::project) {
        const std::optional<PMJob> &job = state.ai().pmJob();
        // Any running job disables the button, but only the one that creates a project shows its
        // progress here.
        const bool running = job && job->running;
        model.buttonEnabled = !running;
        if (running && job->title == ProjectState::createJobTitle)
            model.progress = job->step;
    }
    return model;
}

void NewProductPathModel::run(AppState &state, NewProductStep step)
{
    switch (step) {
    case NewProductStep::idea:
        state.sheets().setShowingInterview(true);
        return;
    case NewProductStep::research:
        state.show(AppScreen::research());
        return;
    case NewProductStep::mvp:
        state.show(AppScreen::ideas());
        return;
    case NewProductStep::build:
        state.show(AppScreen::board());
        return;
    case NewProductStep::publish:
        state.show(AppScreen::connect());
        return;
    // Nothing to open from here: the card shows the create-project sheet itself, and measure is
    // never current.
    case NewProductStep::project:
    case NewProductStep::measure:
        return;
    }
}

} // namespace tavorn
