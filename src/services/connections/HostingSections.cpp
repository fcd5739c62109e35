/*
 * Builds the connection flow's parameters for Vercel, Expo and Supabase, all to one pattern. Each
 * builder reads the selected product and the login at that moment, then stores actions that run
 * later on ConnectionsState. Loading turns the account's items into choices; each choice carries a
 * link action for its item, and the unlink is the same action made with no item. The actions hold
 * AppState by reference, so it has to outlive the parameters.
 */
#include "services/connections/HostingSections.h"

#include "app/AppState.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/SectionActions.h"

using namespace Qt::StringLiterals;

namespace tavorn {

using SectionActions::nothing;
using SectionActions::selectedID;

namespace {

// Links the captured product to the item, or unlinks it with nothing; with
// no product captured, does nothing.
ConnectFlowParameters::Action vercelLink(AppState &state, std::optional<QUuid> productID,
                                         std::optional<VercelProject> project)
{
    // The id is copied in, so a pick made after the user selects another product still links the
    // one the list was made for.
    return [&state, productID, project] {
        return productID ? state.connections().setVercelProject(project, *productID) : nothing();
    };
}

// The app is optional so that one function serves both ways: a choice passes its app,
// disconnectProduct passes none.
ConnectFlowParameters::Action expoLink(AppState &state, std::optional<QUuid> productID, std::optional<ExpoApp> app)
{
    return [&state, productID, app] { return productID ? state.connections().setExpoApp(app, *productID) : nothing(); };
}

ConnectFlowParameters::Action supabaseLink(AppState &state, std::optional<QUuid> productID,
                                           std::optional<SupabaseProject> project)
{
    return [&state, productID, project] {
        return productID ? state.connections().setSupabaseProject(project, *productID) : nothing();
    };
}

ConnectFlowChoice vercelChoice(AppState &state, std::optional<QUuid> productID, const VercelProject &project)
{
    // Without a team name the choice is described as a personal account instead of being left
    // blank.
    return {project.id, project.name, project.teamName.value_or(u"Cuenta personal"_s), false,
            vercelLink(state, productID, project)};
}

ConnectFlowChoice expoChoice(AppState &state, std::optional<QUuid> productID, const ExpoApp &app)
{
    return {app.id, app.name, app.fullName, false, expoLink(state, productID, app)};
}

ConnectFlowChoice supabaseChoice(AppState &state, std::optional<QUuid> productID, const SupabaseProject &project)
{
    // The region may be missing, and joining a list leaves no stray separator then: a region
    // eu-west-1 with a status gives "eu-west-1 · status", the status alone gives just "status".
    QStringList parts;
    if (project.region)
        parts.append(*project.region);
    parts.append(project.statusLabel());
    return {project.ref, project.name, parts.join(u" · "_s), false, supabaseLink(state, productID, project)};
}

QCoro::Task<QList<ConnectFlowChoice>> vercelChoices(AppState &state, std::optional<QUuid> productID)
{
    // The projects are asked for when the flow runs load, not when the parameters are made, and
    // each project gets its own link action.
    return SectionActions::choices(
        state.connections().vercelProjects(),
        [&state, productID](const VercelProject &project) { return vercelChoice(state, productID, project); });
}

QCoro::Task<QList<ConnectFlowChoice>> expoChoices(AppState &state, std::optional<QUuid> productID)
{
    return SectionActions::choices(state.connections().expoApps(), [&state, productID](const ExpoApp &app) {
        return expoChoice(state, productID, app);
    });
}

QCoro::Task<QList<ConnectFlowChoice>> supabaseChoices(AppState &state, std::optional<QUuid> productID)
{
    return SectionActions::choices(
        state.connections().supabaseProjects(),
        [&state, productID](const SupabaseProject &project) { return supabaseChoice(state, productID, project); });
}

} // namespace

// Takes "@owner/slug" or "owner/slug" and gives the path /accounts/owner/projects/slug/ followed
// by `path`; an empty `path` leaves the closing slash.
std::optional<QUrl> HostingSections::expoURL(const QString &fullName, const QString &path)
{
    QString name = fullName;
    // Every @ at either end is stripped, so "@@owner/slug@" counts as "owner/slug"; one inside the
    // name stays.
    while (name.startsWith(u'@'))
        name.remove(0, 1);
    while (name.endsWith(u'@'))
        name.chop(1);
    // Empty parts are dropped before counting: "owner/" has one part and gives nothing, while
    // "/owner//slug" has two and passes.
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    QUrl url(u"https://expo.dev"_s);
    url.setPath(u"/accounts/"_s + parts.at(0) + u"/projects/"_s + parts.at(1) + u'/' + path);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

ConnectFlowParameters HostingSections::vercel(AppState &state)
{
    const std::optional<Product> product = state.selectedProduct();
    const std::optional<QUuid> productID = selectedID(state);
    ConnectFlowParameters p;
    p.service = Service::vercel;
    p.account = state.connections().vercelLogin();
    p.tokenURL = QUrl(u"https://vercel.com/account/settings/tokens"_s);
    p.tokenHint = u"Ponle un nombre como «Tavorn»."_s;
    p.connectAccount = [&state](QString token) { return state.connections().connectVercel(token); };
    p.disconnectAccount = [&state] { state.connections().disconnectVercel(); };
    p.thing = u"el proyecto de la web"_s;
    p.load = [&state, productID] { return vercelChoices(state, productID); };
    // Vercel sets the linked name but no connectedLink, unlike Expo and Supabase.
    if (product)
        p.connected = product->vercelProjectName;
    p.disconnectProduct = vercelLink(state, productID, std::nullopt);
    return p;
}

ConnectFlowParameters HostingSections::expo(AppState &state)
{
    const std::optional<Product> product = state.selectedProduct();
    const std::optional<QUuid> productID = selectedID(state);
    const std::optional<QString> login = state.connections().expoLogin();
    ConnectFlowParameters p;
    p.service = Service::expo;
    // The @ is added only to a login that exists, so a missing account stays empty and does not
    // become a lone "@".
    p.account = login ? std::optional(u'@' + *login) : std::nullopt;
    p.tokenURL = QUrl(u"https://expo.dev/settings/access-tokens"_s);
    p.tokenHint = u"Pulsa «Create token» y cópialo."_s;
    p.connectAccount = [&state](QString token) { return state.connections().connectExpo(token); };
    p.disconnectAccount = [&state] { state.connections().disconnectExpo(); };
    p.thing = u"la app"_s;
    p.load = [&state, productID] { return expoChoices(state, productID); };
    if (product) {
        p.connected = product->expoAppName;
        // The link is derived from the stored name, so a name without the owner/slug form still
        // shows as connected but yields no link.
        if (product->expoAppName)
            p.connectedLink = expoURL(*product->expoAppName, QString());
    }
    p.disconnectProduct = expoLink(state, productID, std::nullopt);
    return p;
}

ConnectFlowParameters HostingSections::supabase(AppState &state)
{
    const std::optional<Product> product = state.selectedProduct();
    const std::optional<QUuid> productID = selectedID(state);
    ConnectFlowParameters p;
    p.service = Service::supabase;
    p.account = state.connections().supabaseLogin();
    p.tokenURL = QUrl(u"https://supabase.com/dashboard/account/tokens"_s);
    p.tokenHint = u"Pulsa «Generate new token» y cópialo."_s;
    p.connectAccount = [&state](QString token) { return state.connections().connectSupabase(token); };
    p.disconnectAccount = [&state] { state.connections().disconnectSupabase(); };
    p.thing = u"el proyecto de producción"_s;
    p.load = [&state, productID] { return supabaseChoices(state, productID); };
    if (product) {
        p.connected = product->supabaseProjectName;
        // The page is addressed by the project's ref and not by its name, so the link depends on a
        // field of its own.
        if (product->supabaseProjectRef)
            p.connectedLink = QUrl(u"https://supabase.com/dashboard/project/"_s + *product->supabaseProjectRef);
    }
    p.disconnectProduct = supabaseLink(state, productID, std::nullopt);
    return p;
}

} // namespace tavorn
