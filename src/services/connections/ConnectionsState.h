#pragma once

#include "app/Observed.h"
#include "services/clients/AppStoreKey.h"
#include "services/clients/GooglePlayAccount.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// The accounts and credentials of the outside services on this machine.
// Each account name is absent while its service is not connected; start-up
// loads them from the keychain, the connection actions store them and
// sign-out forgets them. Credentials are not observed.
class ConnectionsState final : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionsState(AppState &state);

    TAVORN_OBSERVED(std::optional<QString>, gitHubLogin, setGitHubLogin);
    TAVORN_STORED(std::optional<QString>, gitHubToken, setGitHubToken);
    TAVORN_OBSERVED(std::optional<QString>, vercelLogin, setVercelLogin);
    TAVORN_STORED(std::optional<QString>, vercelToken, setVercelToken);
    TAVORN_OBSERVED(std::optional<QString>, figmaLogin, setFigmaLogin);
    TAVORN_STORED(std::optional<QString>, figmaToken, setFigmaToken);
    TAVORN_OBSERVED(std::optional<QString>, expoLogin, setExpoLogin);
    TAVORN_STORED(std::optional<QString>, expoToken, setExpoToken);
    TAVORN_OBSERVED(std::optional<QString>, supabaseLogin, setSupabaseLogin);
    TAVORN_STORED(std::optional<QString>, supabaseToken, setSupabaseToken);
    TAVORN_OBSERVED(std::optional<QString>, appStoreLogin, setAppStoreLogin);
    TAVORN_STORED(std::optional<AppStoreKey>, appStoreKey, setAppStoreKey);
    TAVORN_OBSERVED(std::optional<QString>, playLogin, setPlayLogin);
    TAVORN_STORED(std::optional<GooglePlayAccount>, playAccount, setPlayAccount);

    // Stored credentials of this machine. A load fills the token and account
    // name from the service's keychain item and never fails; a disconnect
    // deletes the item and clears both.
    void loadGitHub();
    void loadVercel();
    // Expo, the Supabase management account, App Store Connect, Google Play.
    void loadServiceAccounts();
    void loadFigma();
    void disconnectGitHub();
    void disconnectVercel();
    void disconnectExpo();
    void disconnectSupabase();
    void disconnectAppStore();
    void disconnectPlay();
    void disconnectFigma();

Q_SIGNALS:
    void gitHubLoginChanged();
    void vercelLoginChanged();
    void figmaLoginChanged();
    void expoLoginChanged();
    void supabaseLoginChanged();
    void appStoreLoginChanged();
    void playLoginChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
