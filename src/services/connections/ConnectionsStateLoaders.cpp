/*
 * Reads a product's state at Expo, Supabase, App Store Connect and Google Play, one coroutine per
 * service. They follow one path: an unlinked product gives an empty read, a missing account gives
 * a sentence asking for it, and otherwise a client is built for this one read and its answer or
 * failure is packed into the result. A std::exception from the request therefore reaches the
 * caller as text in the ServiceRead, not as a throw.
 */
#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"
#include "services/clients/AppStoreConnectClient.h"
#include "services/clients/ExpoClient.h"
#include "services/clients/GooglePlayClient.h"
#include "services/clients/SupabaseManagementClient.h"
#include "services/production/ProductionSnapshot.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// What a failed read shows; a refusal of the credential is the client's own
// sentence.
QString readFailure(const std::exception &error)
{
    // Being offline gets the one sentence ProductionSnapshot keeps for it, so the four services
    // word it alike.
    return AppState::isOffline(error) ? ProductionSnapshot::offline : messageOf(error);
}

} // namespace

// This is the one way the caller's stop token reaches a request; a client built without it could
// not learn that the caller has given up.
ServiceHttp::Limits ConnectionsState::limits(const CancellationToken &stop) const
{
    return {m_endpoints.requestTimeLimit, stop};
}

// A refusal of the credential is shown as the service's own sentence; the
// account stays until the user replaces or removes it.

QCoro::Task<ServiceRead<ExpoState>> ConnectionsState::loadExpoState(Product product, CancellationToken stop)
{
    // The link is checked before the account, so a product that does not use Expo is not asked to
    // connect one.
    if (!product.expoAppID)
        co_return ServiceRead<ExpoState>();
    if (!m_expoToken)
        co_return ServiceRead<ExpoState>(std::nullopt,
                                         u"Conecta tu cuenta de Expo en este ordenador para ver las builds."_s);
    // Client and product both live in the coroutine's frame, so they still exist when the answer
    // arrives after the suspension.
    const ExpoClient client(*m_expoToken, m_endpoints.expo, m_endpoints.allowLoopbackHttp, limits(stop));
    try {
        co_return ServiceRead<ExpoState>(co_await client.state(*product.expoAppID), std::nullopt);
    } catch (const std::exception &error) {
        co_return ServiceRead<ExpoState>(std::nullopt, readFailure(error));
    }
}

QCoro::Task<ServiceRead<SupabaseState>> ConnectionsState::loadSupabaseState(Product product, CancellationToken stop)
{
    if (!product.supabaseProjectRef)
        co_return ServiceRead<SupabaseState>();
    if (!m_supabaseToken)
        co_return ServiceRead<SupabaseState>(
            std::nullopt, u"Conecta tu cuenta de Supabase en este ordenador para ver el proyecto."_s);
    const SupabaseManagementClient client(*m_supabaseToken, m_endpoints.supabase, m_endpoints.allowLoopbackHttp,
                                          limits(stop));
    try {
        co_return ServiceRead<SupabaseState>(co_await client.state(*product.supabaseProjectRef), std::nullopt);
    } catch (const std::exception &error) {
        co_return ServiceRead<SupabaseState>(std::nullopt, readFailure(error));
    }
}

QCoro::Task<ServiceRead<AppStoreState>> ConnectionsState::loadAppStoreState(Product product, CancellationToken stop)
{
    if (!product.appStoreAppID)
        co_return ServiceRead<AppStoreState>();
    if (!m_appStoreKey)
        co_return ServiceRead<AppStoreState>(
            std::nullopt, u"Conecta tu clave de App Store Connect en este ordenador para ver la app."_s);
    const AppStoreConnectClient client(*m_appStoreKey, m_endpoints.appStore, m_state.clock(),
                                       m_endpoints.allowLoopbackHttp, limits(stop));
    // The id stands in for a missing name: with no name stored, app 123456 is called "123456".
    // Reading the id here is valid only because of the check at the top.
    const QString name = product.appStoreAppName.value_or(*product.appStoreAppID);
    try {
        co_return ServiceRead<AppStoreState>(co_await client.state(*product.appStoreAppID, name), std::nullopt);
    } catch (const std::exception &error) {
        co_return ServiceRead<AppStoreState>(std::nullopt, readFailure(error));
    }
}

QCoro::Task<ServiceRead<GooglePlayState>> ConnectionsState::loadPlayState(Product product, CancellationToken stop)
{
    if (!product.playPackage)
        co_return ServiceRead<GooglePlayState>();
    if (!m_playAccount)
        co_return ServiceRead<GooglePlayState>(
            std::nullopt, u"Conecta la cuenta de servicio de Google Play en este ordenador para ver la app."_s);
    // The client lasts for one read, while m_playTokens belongs to this object and outlasts it.
    const GooglePlayClient client(*m_playAccount,
                                  {m_endpoints.play, m_endpoints.googleToken, m_endpoints.allowLoopbackHttp},
                                  m_playTokens, m_state.clock(), limits(stop));
    try {
        co_return ServiceRead<GooglePlayState>(co_await client.state(*product.playPackage), std::nullopt);
    } catch (const std::exception &error) {
        co_return ServiceRead<GooglePlayState>(std::nullopt, readFailure(error));
    }
}

} // namespace tavorn
