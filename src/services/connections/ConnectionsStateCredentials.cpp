/*
 * Brings saved accounts back from the keychain into this state, and removes them from both.
 * Loading sends no request to check a credential: an item that reads is set as it was saved.
 * Disconnecting removes the item as well as the values in memory, otherwise the next load would
 * bring the account back. The item names have to match those the connect methods save under.
 */
#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"
#include "platform/Json.h"
#include "services/clients/GooglePlayToken.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The JSON object of a keychain item; nothing when it is missing or no
// object.
std::optional<QJsonObject> storedObject(Keychain &keychain, const QString &account)
{
    const std::optional<QByteArray> stored = keychain.load(account);
    if (!stored)
        return std::nullopt;
    try {
        return Json::parseObject(*stored);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

// {"token", "login"}, both required.
std::optional<std::pair<QString, QString>> storedCredential(Keychain &keychain, const QString &account)
{
    const std::optional<QJsonObject> credential = storedObject(keychain, account);
    if (!credential)
        return std::nullopt;
    try {
        // Both fields are read before the pair exists, so an item with a token but no login counts
        // as nothing and never sets half a connection.
        return std::pair{Json::required<QString>(*credential, u"token"_s),
                         Json::required<QString>(*credential, u"login"_s)};
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

// An item that does not read stays in the keychain and leaves GitHub
// disconnected.
void ConnectionsState::loadGitHub()
{
    if (const auto gitHub = storedCredential(m_state.keychain(), u"github"_s)) {
        setGitHubToken(gitHub->first);
        setGitHubLogin(gitHub->second);
    }
}

// The same for Vercel.
void ConnectionsState::loadVercel()
{
    if (const auto vercel = storedCredential(m_state.keychain(), u"vercel"_s)) {
        setVercelToken(vercel->first);
        setVercelLogin(vercel->second);
    }
}

// Items that do not read stay in the keychain and leave their service as it
// was.
void ConnectionsState::loadServiceAccounts()
{
    Keychain &keychain = m_state.keychain();
    if (const auto expo = storedCredential(keychain, u"expo"_s)) {
        setExpoToken(expo->first);
        setExpoLogin(expo->second);
    }
    if (const auto supabase = storedCredential(keychain, u"supabase-produccion"_s)) {
        setSupabaseToken(supabase->first);
        setSupabaseLogin(supabase->second);
    }
    if (const auto key = storedObject(keychain, u"appstore"_s)) {
        try {
            // Decoded in full before the first setter, so a DecodeError leaves key and login
            // untouched and the Google Play item below is still read.
            const AppStoreKey appStoreKey = AppStoreKey::fromJson(*key);
            setAppStoreKey(appStoreKey);
            // The login is not in the item; it is built from the key ID as in connectAppStore, so
            // "AB12" shows as "Clave AB12".
            setAppStoreLogin(u"Clave "_s + appStoreKey.keyID);
        } catch (const Json::DecodeError &) { }
    }
    if (const auto account = storedObject(keychain, u"googleplay"_s)) {
        try {
            // The marker check of playAccountFrom is not repeated here; connectPlay makes it
            // before saving.
            const GooglePlayAccount playAccount = GooglePlayAccount::fromJson(*account);
            setPlayAccount(playAccount);
            setPlayLogin(playAccount.clientEmail);
        } catch (const Json::DecodeError &) { }
    }
}
// Only sets the two values. Unlike connectFigma, it does not itself make the design state forget
// anything or start reading files.
void ConnectionsState::loadFigma()
{
    if (const auto figma = storedCredential(m_state.keychain(), u"figma"_s)) {
        setFigmaToken(figma->first);
        setFigmaLogin(figma->second);
    }
}

void ConnectionsState::disconnectGitHub()
{
    m_state.keychain().remove(u"github"_s);
    setGitHubToken(std::nullopt);
    setGitHubLogin(std::nullopt);
}

// The account's values go, but nothing here edits the products, whose links to Vercel projects are
// separate data.
void ConnectionsState::disconnectVercel()
{
    m_state.keychain().remove(u"vercel"_s);
    setVercelToken(std::nullopt);
    setVercelLogin(std::nullopt);
}

void ConnectionsState::disconnectExpo()
{
    m_state.keychain().remove(u"expo"_s);
    setExpoToken(std::nullopt);
    setExpoLogin(std::nullopt);
}

// The item name is spelled out in connectSupabase, loadServiceAccounts and here; the three must
// stay equal.
void ConnectionsState::disconnectSupabase()
{
    m_state.keychain().remove(u"supabase-produccion"_s);
    setSupabaseToken(std::nullopt);
    setSupabaseLogin(std::nullopt);
}

void ConnectionsState::disconnectAppStore()
{
    m_state.keychain().remove(u"appstore"_s);
    setAppStoreKey(std::nullopt);
    setAppStoreLogin(std::nullopt);
}

// The token cache is emptied in place, not replaced by another object, so a holder of the same
// pointer sees it empty too.
void ConnectionsState::disconnectPlay()
{
    m_state.keychain().remove(u"googleplay"_s);
    // Its access tokens go with it.
    *m_playTokens = GooglePlayTokenCache();
    setPlayAccount(std::nullopt);
    setPlayLogin(std::nullopt);
}

void ConnectionsState::disconnectFigma()
{
    m_state.keychain().remove(u"figma"_s);
    setFigmaToken(std::nullopt);
    setFigmaLogin(std::nullopt);
}

} // namespace tavorn
