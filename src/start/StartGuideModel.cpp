/*
 * Works out which first steps a product has completed and whether its guide should show, without
 * keeping progress of its own: a step is done when the pages or service connections say so. Only
 * the choice to hide a guide is stored, as one comma-separated list of product ids in the user
 * defaults. The step ids built in of are the same strings that run compares, so the two must
 * change together.
 */
#include "start/StartGuideModel.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "platform/Uuid.h"
#include "services/connections/ServiceLinks.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString hiddenKey = u"startGuideHidden"_s;

// A missing setting gives an empty list, and empty parts are dropped, so "A,,B" reads as two ids.
QStringList hiddenIDs(const UserDefaults &defaults)
{
    return defaults.string(hiddenKey).value_or(QString()).split(u',', Qt::SkipEmptyParts);
}

bool connectedToAny(const Product &product, const UserDefaults &defaults, std::initializer_list<Service> services)
{
    return std::any_of(services.begin(), services.end(),
                       [&](Service service) { return isServiceConnected(service, product, defaults); });
}

} // namespace

int StartGuideModel::doneCount() const
{
    return int(std::count_if(steps.cbegin(), steps.cend(), [](const Step &step) { return step.done; }));
}

StartGuideModel StartGuideModel::of(const AppState &state, const QUuid &productID)
{
    // A product that is not in the store is still checked, as a default Product that carries only
    // the id.
    Product product;
    product.id = productID;
    for (const Product &stored : state.products()) {
        if (stored.id == productID)
            product = stored;
    }
    StartGuideModel model;
    model.steps = {
        {u"idea"_s, u"Apunta tu primera idea"_s,
         u"Una frase basta. Cuando la trabajes, pásala a «Borrador» y se convierte en spec."_s,
         !state.pages().isEmpty(), u"Apuntar una idea"_s},
        {u"github"_s, u"Conecta GitHub"_s,
         u"Tavorn escribe la visión general del producto a partir del repo y convierte cada release en una versión."_s,
         isServiceConnected(Service(Service::github), product, state.defaults()), u"Conectar GitHub"_s},
        {u"publish"_s, u"Conecta dónde publicas"_s,
         u"Vercel, Expo, App Store o Google Play: verás de un vistazo qué hay en producción y si algo ha fallado."_s,
         connectedToAny(product, state.defaults(),
                        {Service::vercel, Service::expo, Service::appstore, Service::googleplay}),
         u"Elegir servicio"_s},
        {u"figma"_s, u"Enlaza tus diseños de Figma"_s,
         u"Ves los marcos junto a su spec y puedes comentarlos desde aquí."_s,
         isServiceConnected(Service(Service::figma), product, state.defaults()), u"Conectar Figma"_s},
    };
    // Three steps done out of four keep the guide visible; at four the comparison 4 < 4 fails and
    // it goes, hidden or not.
    model.isVisible = model.doneCount() < model.steps.size() && !isHidden(state.defaults(), productID);
    return model;
}

// An id that matches none of the steps does nothing.
void StartGuideModel::run(AppState &state, const QString &stepID)
{
    if (stepID == u"idea"_s)
        state.createPage(PageKind::spec, std::nullopt, PageStatus::research, QString());
    else if (stepID == u"github"_s)
        state.sheets().setConnecting(Service::github);
    else if (stepID == u"publish"_s)
        state.show(AppScreen::connect());
    else if (stepID == u"figma"_s)
        state.sheets().setConnecting(Service::figma);
}

void StartGuideModel::hide(UserDefaults &defaults, const QUuid &productID)
{
    QStringList ids = hiddenIDs(defaults);
    // Written in upper case because isHidden looks for exactly that spelling; the list comparison
    // is case-sensitive.
    ids.append(Uuid::upper(productID));
    defaults.setValue(hiddenKey, ids.join(u','));
}

bool StartGuideModel::isHidden(const UserDefaults &defaults, const QUuid &productID)
{
    return hiddenIDs(defaults).contains(Uuid::upper(productID));
}

} // namespace tavorn
