#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

// {"token": …, "login": …}, both required; an item that does not read stays
// in the keychain and leaves GitHub disconnected.
void ConnectionsState::loadGitHub()
{
    const std::optional<QByteArray> stored = m_state.keychain().load(u"github"_s);
    if (!stored)
        return;
    try {
        const QJsonObject credential = Json::parseObject(*stored);
        const QString token = Json::required<QString>(credential, u"token"_s);
        const QString login = Json::required<QString>(credential, u"login"_s);
        setGitHubToken(token);
        setGitHubLogin(login);
    } catch (const Json::DecodeError &) { }
}

// The connection flows own the items' contents and fill these loads in;
// until a service can be connected there is nothing stored to read.
void ConnectionsState::loadVercel()
{ }
void ConnectionsState::loadServiceAccounts()
{ }
void ConnectionsState::loadFigma()
{ }

void ConnectionsState::disconnectGitHub()
{
    m_state.keychain().remove(u"github"_s);
    setGitHubToken(std::nullopt);
    setGitHubLogin(std::nullopt);
}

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

void ConnectionsState::disconnectPlay()
{
    m_state.keychain().remove(u"googleplay"_s);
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
