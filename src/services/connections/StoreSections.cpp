/*
 * Fills in the connection flow's parameters for the two app stores. Each builder takes the
 * selected product once, copies its link into the parameters and packs the actions as closures
 * over the product's id, so an action still writes to that product if the selection changes later.
 * The App Store flow loads a list of apps, each carrying the action that links it; the Google Play
 * flow takes a typed package. The closures hold the app state by reference, so it must outlive
 * them.
 */
#include "services/connections/StoreSections.h"

#include "app/AppState.h"
#include "services/connections/AppStoreKeyForm.h"
#include "services/connections/AppStoreKeyFormModel.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/PlayAccountForm.h"
#include "services/connections/PlayAccountFormModel.h"
#include "services/connections/SectionActions.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace tavorn {

using SectionActions::nothing;
using SectionActions::selectedID;

namespace {

// Makes an action that links `app` to the product, or unlinks it when `app` is nullopt, which is
// how appStore() builds its disconnect action. Id and app are captured by value because the action
// runs later. Without a product it does nothing.
ConnectFlowParameters::Action appLink(AppState &state, std::optional<QUuid> productID, std::optional<AppStoreApp> app)
{
    return [&state, productID, app] {
        return productID ? state.connections().setAppStoreApp(app, *productID) : nothing();
    };
}

ConnectFlowChoice appChoice(AppState &state, std::optional<QUuid> productID, const AppStoreApp &app)
{
    return {app.id, app.name, app.bundleID, false, appLink(state, productID, app)};
}

// Turns the account's apps into choices by passing appChoice() to SectionActions::choices() as the
// mapping.
QCoro::Task<QList<ConnectFlowChoice>> appChoices(AppState &state, std::optional<QUuid> productID)
{
    return SectionActions::choices(state.connections().appStoreApps(), [&state, productID](const AppStoreApp &app) {
        return appChoice(state, productID, app);
    });
}

// The flow's `load` has to return a task, so even an empty answer is a coroutine.
QCoro::Task<QList<ConnectFlowChoice>> noChoices()
{
    co_return QList<ConnectFlowChoice>();
}

} // namespace

QUrl StoreSections::playStoreURL(const QString &package)
{
    QUrl url(u"https://play.google.com/store/apps/details"_s);
    QUrlQuery query;
    // The package goes in as a query item and isn't glued to the address: "com.empresa.app"
    // becomes id=com.empresa.app.
    query.addQueryItem(u"id"_s, package);
    url.setQuery(query);
    return url;
}

ConnectFlowParameters StoreSections::appStore(AppState &state)
{
    const std::optional<Product> product = state.selectedProduct();
    const std::optional<QUuid> productID = selectedID(state);
    ConnectFlowParameters p;
    p.service = Service::appstore;
    p.account = state.connections().appStoreLogin();
    p.tokenURL = AppStoreKeyFormModel::keysURL();
    // The form replaces the token entry.
    p.connectAccount = [](QString) { return nothing(); };
    p.disconnectAccount = [&state] { state.connections().disconnectAppStore(); };
    p.thing = u"la app"_s;
    p.load = [&state, productID] { return appChoices(state, productID); };
    if (product) {
        // The name shown and the link come from separate fields: an app stored with its ID but no
        // name has a link and an empty `connected`.
        p.connected = product->appStoreAppName;
        if (product->appStoreAppID)
            p.connectedLink
                = QUrl(u"https://appstoreconnect.apple.com/apps/"_s + *product->appStoreAppID + u"/distribution"_s);
    }
    p.disconnectProduct = appLink(state, productID, std::nullopt);
    p.accountForm = [&state] { return new AppStoreKeyForm(state); };
    return p;
}

ConnectFlowParameters StoreSections::googlePlay(AppState &state)
{
    const std::optional<Product> product = state.selectedProduct();
    const std::optional<QUuid> productID = selectedID(state);
    ConnectFlowParameters p;
    p.service = Service::googleplay;
    p.account = state.connections().playLogin();
    p.tokenURL = PlayAccountFormModel::cloudURL();
    p.connectAccount = [](QString) { return nothing(); };
    p.disconnectAccount = [&state] { state.connections().disconnectPlay(); };
    p.thing = u"la app"_s;
    // There is no list to fetch here; the package arrives through `manual` below, and `manualOnly`
    // tells the flow so.
    p.load = [] { return noChoices(); };
    p.manual = [&state, productID](QString typed) {
        return productID ? state.connections().setPlayPackage(typed, *productID) : nothing();
    };
    p.manualPlaceholder = u"Paquete de la app, como com.empresa.app"_s;
    if (product) {
        p.connected = product->playPackage;
        if (product->playPackage)
            p.connectedLink = playStoreURL(*product->playPackage);
    }
    // Same call as the typed entry, with nullopt in place of a package to clear the link.
    p.disconnectProduct = [&state, productID] {
        return productID ? state.connections().setPlayPackage(std::nullopt, *productID) : nothing();
    };
    p.accountForm = [&state] { return new PlayAccountForm(state); };
    p.manualOnly = true;
    return p;
}

} // namespace tavorn
