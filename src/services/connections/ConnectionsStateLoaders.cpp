#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"
#include "services/clients/AppStoreConnectClient.h"
#include "services/clients/ExpoClient.h"
#include "services/clients/GooglePlayClient.h"
#include "services/clients/SupabaseManagementClient.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// What a failed read shows; a refusal of the credential is the client's own
// sentence.
QString readFailure(const std::exception &error)
{
    return AppState::isOffline(error) ? u"Sin conexión."_s : messageOf(error);
}

template <typename ClientError> bool refusesCredential(const std::exception &error)
{
    const auto *refusal = dynamic_cast<const ClientError *>(&error);
    return refusal && refusal->isUnauthorized();
}

} // namespace

// Each loader forgets the account only while it is still the one the read
// used: a refusal of a replaced credential says nothing of the new one.

QCoro::Task<ServiceRead<ExpoState>> ConnectionsState::loadExpoState(Product product)
{
    if (!product.expoAppID)
        co_return ServiceRead<ExpoState>();
    if (!m_expoToken)
        co_return ServiceRead<ExpoState>(std::nullopt,
                                         u"Conecta tu cuenta de Expo en este ordenador para ver las builds."_s);
    QPointer self(this);
    const QString token = *m_expoToken;
    const ExpoClient client(token, m_endpoints.expo, m_endpoints.allowLoopbackHttp);
    try {
        co_return ServiceRead<ExpoState>(co_await client.state(*product.expoAppID), std::nullopt);
    } catch (const std::exception &error) {
        if (self && refusesCredential<ExpoError>(error) && m_expoToken == token)
            disconnectExpo();
        co_return ServiceRead<ExpoState>(std::nullopt, readFailure(error));
    }
}

QCoro::Task<ServiceRead<SupabaseState>> ConnectionsState::loadSupabaseState(Product product)
{
    if (!product.supabaseProjectRef)
        co_return ServiceRead<SupabaseState>();
    if (!m_supabaseToken)
        co_return ServiceRead<SupabaseState>(
            std::nullopt, u"Conecta tu cuenta de Supabase en este ordenador para ver el proyecto."_s);
    QPointer self(this);
    const QString token = *m_supabaseToken;
    const SupabaseManagementClient client(token, m_endpoints.supabase, m_endpoints.allowLoopbackHttp);
    try {
        co_return ServiceRead<SupabaseState>(co_await client.state(*product.supabaseProjectRef), std::nullopt);
    } catch (const std::exception &error) {
        if (self && refusesCredential<SupabaseProductionError>(error) && m_supabaseToken == token)
            disconnectSupabase();
        co_return ServiceRead<SupabaseState>(std::nullopt, readFailure(error));
    }
}

QCoro::Task<ServiceRead<AppStoreState>> ConnectionsState::loadAppStoreState(Product product)
{
    if (!product.appStoreAppID)
        co_return ServiceRead<AppStoreState>();
    if (!m_appStoreKey)
        co_return ServiceRead<AppStoreState>(
            std::nullopt, u"Conecta tu clave de App Store Connect en este ordenador para ver la app."_s);
    QPointer self(this);
    const AppStoreKey key = *m_appStoreKey;
    const AppStoreConnectClient client(key, m_endpoints.appStore, m_state.clock(), m_endpoints.allowLoopbackHttp);
    const QString name = product.appStoreAppName.value_or(*product.appStoreAppID);
    try {
        co_return ServiceRead<AppStoreState>(co_await client.state(*product.appStoreAppID, name), std::nullopt);
    } catch (const std::exception &error) {
        if (self && refusesCredential<AppStoreError>(error) && m_appStoreKey == key)
            disconnectAppStore();
        co_return ServiceRead<AppStoreState>(std::nullopt, readFailure(error));
    }
}

QCoro::Task<ServiceRead<GooglePlayState>> ConnectionsState::loadPlayState(Product product)
{
    if (!product.playPackage)
        co_return ServiceRead<GooglePlayState>();
    if (!m_playAccount)
        co_return ServiceRead<GooglePlayState>(
            std::nullopt, u"Conecta la cuenta de servicio de Google Play en este ordenador para ver la app."_s);
    QPointer self(this);
    const GooglePlayAccount account = *m_playAccount;
    const GooglePlayClient client(account, {m_endpoints.play, m_endpoints.googleToken, m_endpoints.allowLoopbackHttp},
                                  m_playTokens, m_state.clock());
    try {
        co_return ServiceRead<GooglePlayState>(co_await client.state(*product.playPackage), std::nullopt);
    } catch (const std::exception &error) {
        if (self && refusesCredential<GooglePlayError>(error) && m_playAccount == account)
            disconnectPlay();
        co_return ServiceRead<GooglePlayState>(std::nullopt, readFailure(error));
    }
}

} // namespace tavorn
