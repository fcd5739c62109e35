/*
 * Checks a new credential against its service, then keeps it in the keychain and in this state,
 * and lists what the connected accounts can see. The connect coroutines share one path: prepare
 * the input, send one request with a temporary client, stop if the object has gone or the session
 * was cancelled meanwhile, and only then save and set the values. Nothing is stored before the
 * service has answered, so the order of those steps matters. The listing coroutines build a new
 * client from the credential held and give an empty list when there is none.
 */
#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "platform/Json.h"
#include "services/clients/AppStoreConnectClient.h"
#include "services/clients/ExpoClient.h"
#include "services/clients/GooglePlayClient.h"
#include "services/clients/SupabaseManagementClient.h"
#include "services/clients/VercelClient.h"
#include "services/connections/FirstConnection.h"

#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// storedCredential requires both of these keys when the item is read back, so a key renamed here
// must be renamed there too.
QByteArray credentialJson(const QString &token, const QString &login)
{
    return QJsonDocument(QJsonObject{{u"token"_s, token}, {u"login"_s, login}}).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Serves as the login of a Supabase account: 1 gives "1 proyecto", while 0 gives "0 proyectos".
QString projectCount(qsizetype count)
{
    return count == 1 ? u"1 proyecto"_s : u"%1 proyectos"_s.arg(count);
}

const QString unusableKeyFile = u"Ese archivo no es la clave JSON de una cuenta de servicio de Google."_s;

// Gives one message for two kinds of wrong file: JSON that does not decode, and JSON that decodes
// into an account whose private key lacks the "PRIVATE KEY" marker.
GooglePlayAccount playAccountFrom(const QByteArray &json)
{
    try {
        GooglePlayAccount account = GooglePlayAccount::fromJson(Json::parseObject(json));
        // A search for the marker only; it does not prove that the key itself can be used.
        if (!account.privateKey.contains(u"PRIVATE KEY"_s))
            throw GooglePlayError(unusableKeyFile);
        return account;
    } catch (const Json::DecodeError &) {
        throw GooglePlayError(unusableKeyFile);
    }
}

} // namespace

const QString ConnectionsState::unrememberedNotice
    = u"Este escritorio no tiene un llavero donde guardar la cuenta: Tavorn la usará hasta que salgas, pero "
      "tendrás que conectarla de nuevo la próxima vez."_s;

// A failed save does not stop the connection. The caller goes on to set the token, so the account
// works until the app closes, and the person is told that it will not last.
void ConnectionsState::keep(const QByteArray &data, const QString &account)
{
    if (!m_state.keychain().save(data, account))
        sayUnremembered();
}

void ConnectionsState::sayUnremembered()
{
    // Once the flag is set, later failed saves stay silent: connecting Vercel and then Expo
    // without a keychain gives one notice, not two.
    if (m_unrememberedSaid)
        return;
    m_unrememberedSaid = true;
    m_state.sheets().setErrorMessage(unrememberedNotice);
}

QCoro::Task<void> ConnectionsState::connectVercel(QString token)
{
    // Both are taken before the first wait. The pointer turns null if this object is destroyed
    // meanwhile, and the session can be cancelled while the object lives on, so one cannot replace
    // the other.
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    const QString trimmed = token.trimmed();
    // Blank input ends without an error and leaves an existing connection as it was.
    if (trimmed.isEmpty())
        co_return;
    const VercelClient client(trimmed, m_endpoints.vercel, m_endpoints.allowLoopbackHttp);
    QString login;
    try {
        login = co_await client.user();
    } catch (const std::exception &error) {
        // This call has to throw: the code after the catch does not test the login, and would
        // store the token with one that was never filled in.
        FirstConnection::rethrow(error, u"Vercel"_s, true);
    }
    // Must stay ahead of keep and the setters, which use this object. The pointer is tested first.
    if (!self || session.isCancelled())
        co_return;
    keep(credentialJson(trimmed, login), u"vercel"_s);
    setVercelToken(trimmed);
    setVercelLogin(login);
}

QCoro::Task<void> ConnectionsState::connectExpo(QString token)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const ExpoClient client(trimmed, m_endpoints.expo, m_endpoints.allowLoopbackHttp);
    ExpoClient::Viewer viewer;
    try {
        viewer = co_await client.viewer();
    } catch (const std::exception &error) {
        FirstConnection::rethrow(error, u"Expo"_s, true);
    }
    if (!self || session.isCancelled())
        co_return;
    keep(credentialJson(trimmed, viewer.username), u"expo"_s);
    setExpoToken(trimmed);
    setExpoLogin(viewer.username);
}

QCoro::Task<void> ConnectionsState::connectSupabase(QString token)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const SupabaseManagementClient client(trimmed, m_endpoints.supabase, m_endpoints.allowLoopbackHttp);
    QList<SupabaseProject> projects;
    try {
        projects = co_await client.projects();
    } catch (const std::exception &error) {
        FirstConnection::rethrow(error, u"Supabase"_s, true);
    }
    if (!self || session.isCancelled())
        co_return;
    // The count as it was when connecting. It is saved as the login, and loadServiceAccounts shows
    // it again without asking Supabase.
    const QString login = projectCount(projects.size());
    keep(credentialJson(trimmed, login), u"supabase-produccion"_s);
    setSupabaseToken(trimmed);
    setSupabaseLogin(login);
}

QCoro::Task<void> ConnectionsState::connectAppStore(QString issuerID, QString keyID, QString privateKey)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    // A key ID typed as "ab12" is used and kept as "AB12"; the other two fields are only trimmed.
    const AppStoreKey key{issuerID.trimmed(), keyID.trimmed().toUpper(), privateKey.trimmed()};
    const AppStoreConnectClient client(key, m_endpoints.appStore, m_state.clock(), m_endpoints.allowLoopbackHttp);
    try {
        // The list is dropped; the request is made to learn whether the key is accepted.
        co_await client.apps();
    } catch (const std::exception &error) {
        FirstConnection::rethrow(error, u"App Store Connect"_s, false);
    }
    if (!self || session.isCancelled())
        co_return;
    keep(compact(key.toJson()), u"appstore"_s);
    setAppStoreKey(key);
    setAppStoreLogin(u"Clave "_s + key.keyID);
}

QCoro::Task<void> ConnectionsState::connectPlay(QByteArray json)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    // Stands outside the try, so a wrong file keeps its own message and does not pass through
    // FirstConnection.
    const GooglePlayAccount account = playAccountFrom(json);
    const GooglePlayClient client(account, {m_endpoints.play, m_endpoints.googleToken, m_endpoints.allowLoopbackHttp},
                                  m_playTokens, m_state.clock());
    try {
        co_await client.verify();
    } catch (const std::exception &error) {
        FirstConnection::rethrow(error, u"Google"_s, false);
    }
    if (!self || session.isCancelled())
        co_return;
    keep(compact(account.toJson()), u"googleplay"_s);
    setPlayAccount(account);
    setPlayLogin(account.clientEmail);
}

// An empty list can mean no account as well as no projects. A failed request reaches the caller as
// the client threw it, without FirstConnection.
QCoro::Task<QList<VercelProject>> ConnectionsState::vercelProjects()
{
    if (!m_vercelToken)
        co_return QList<VercelProject>();
    const VercelClient client(*m_vercelToken, m_endpoints.vercel, m_endpoints.allowLoopbackHttp);
    co_return co_await client.projects();
}

QCoro::Task<QList<ExpoApp>> ConnectionsState::expoApps()
{
    if (!m_expoToken)
        co_return QList<ExpoApp>();
    const ExpoClient client(*m_expoToken, m_endpoints.expo, m_endpoints.allowLoopbackHttp);
    // The apps come with the same viewer request that connectExpo uses for the username.
    const ExpoClient::Viewer viewer = co_await client.viewer();
    co_return viewer.apps;
}

QCoro::Task<QList<SupabaseProject>> ConnectionsState::supabaseProjects()
{
    if (!m_supabaseToken)
        co_return QList<SupabaseProject>();
    const SupabaseManagementClient client(*m_supabaseToken, m_endpoints.supabase, m_endpoints.allowLoopbackHttp);
    co_return co_await client.projects();
}

QCoro::Task<QList<AppStoreApp>> ConnectionsState::appStoreApps()
{
    if (!m_appStoreKey)
        co_return QList<AppStoreApp>();
    const AppStoreConnectClient client(*m_appStoreKey, m_endpoints.appStore, m_state.clock(),
                                       m_endpoints.allowLoopbackHttp);
    co_return co_await client.apps();
}

} // namespace tavorn
