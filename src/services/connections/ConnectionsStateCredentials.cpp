#include "services/connections/ConnectionsState.h"

#include "app/AppState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

// The connection flows own the items' contents and fill these loads in;
// until a service can be connected there is nothing stored to read.
void ConnectionsState::loadGitHub()
{ }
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
