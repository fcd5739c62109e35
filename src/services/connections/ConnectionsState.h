#pragma once

#include "app/Observed.h"
#include "design/FigmaRecords.h"
#include "model/Product.h"
#include "platform/SharedTask.h"
#include "services/clients/AppStoreKey.h"
#include "services/clients/AppStoreRecords.h"
#include "services/clients/ExpoRecords.h"
#include "services/clients/GooglePlayAccount.h"
#include "services/clients/GooglePlayRecords.h"
#include "services/clients/ServiceEndpoints.h"
#include "services/clients/ServiceHttp.h"
#include "services/clients/SupabaseManagementRecords.h"
#include "services/clients/VercelRecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tavorn {

class AppState;
class GooglePlayTokenCache;

// What a production read of one service gives: its state, or the sentence
// that says why there is none (both empty: the product is not linked).
template <typename T> using ServiceRead = std::pair<std::optional<T>, std::optional<QString>>;

// The accounts and credentials of the outside services on this machine, and
// the links of products to them. Each account name is absent while its
// service is not connected; start-up loads them from the keychain, the
// connection actions test and store them and sign-out forgets them.
// Credentials are not observed. A link is written to the backend first and
// to the local product only once the backend has taken it.
class ConnectionsState final : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionsState(AppState &state);
    ~ConnectionsState() override;

    // Where the release and hosting services are; tests point them at
    // tavorn-services.
    const ServiceEndpoints &endpoints() const { return m_endpoints; }
    void setEndpoints(ServiceEndpoints endpoints) { m_endpoints = std::move(endpoints); }

    // The sentence said once per run when a credential cannot be kept in
    // the desktop's keyring; sayUnremembered() says it, the first time.
    static const QString unrememberedNotice;
    void sayUnremembered();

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

    // Connecting tests the credential with the service, then stores it and
    // sets the account name; a blank token does nothing, a failure throws
    // the client's error and changes no account.
    QCoro::Task<void> connectVercel(QString token);
    QCoro::Task<void> connectExpo(QString token);
    // The account is named by its project count: "1 proyecto", "3 proyectos".
    QCoro::Task<void> connectSupabase(QString token);
    // The three texts trimmed, the Key ID upper-cased; proven by listing the
    // key's apps.
    QCoro::Task<void> connectAppStore(QString issuerID, QString keyID, QString privateKey);
    // The bytes of a service account's JSON key file; proven by getting an
    // access token.
    QCoro::Task<void> connectPlay(QByteArray json);

    // What the stored account can link, as the service lists it; empty
    // without an account. A refusal throws and forgets nothing.
    QCoro::Task<QList<VercelProject>> vercelProjects();
    QCoro::Task<QList<ExpoApp>> expoApps();
    QCoro::Task<QList<SupabaseProject>> supabaseProjects();
    QCoro::Task<QList<AppStoreApp>> appStoreApps();

    // Links the product to the item, or unlinks it with nothing; then
    // production is read again. A failure throws a Spanish sentence and
    // leaves the local product as it was.
    QCoro::Task<void> setVercelProject(std::optional<VercelProject> project, QUuid productID);
    QCoro::Task<void> setExpoApp(std::optional<ExpoApp> app, QUuid productID);
    QCoro::Task<void> setSupabaseProject(std::optional<SupabaseProject> project, QUuid productID);
    QCoro::Task<void> setAppStoreApp(std::optional<AppStoreApp> app, QUuid productID);
    // A package name or its store address (the "id" of its query); checked
    // against the stored account before it is linked.
    QCoro::Task<void> setPlayPackage(std::optional<QString> package, QUuid productID);
    // The package a typed text names, or nothing when it is no package.
    static std::optional<QString> playPackage(const QString &text);

    // One linked service's state for production monitoring; never throws
    // and forgets no account. Each request keeps to the endpoints' time
    // limit; `stop` ends the read at once.
    QCoro::Task<ServiceRead<ExpoState>> loadExpoState(Product product, CancellationToken stop = {});
    QCoro::Task<ServiceRead<SupabaseState>> loadSupabaseState(Product product, CancellationToken stop = {});
    QCoro::Task<ServiceRead<AppStoreState>> loadAppStoreState(Product product, CancellationToken stop = {});
    QCoro::Task<ServiceRead<GooglePlayState>> loadPlayState(Product product, CancellationToken stop = {});
    // The endpoints' time limit with `stop`, for a client of a read.
    ServiceHttp::Limits limits(const CancellationToken &stop) const;

    // Figma: the account of a personal access token, tested with Figma
    // (connecting another one empties the loaded design files), and the
    // files linked to a product by pasting their links. Adds and removes of
    // one product run one after another; a key is listed once.
    QCoro::Task<void> connectFigma(QString token);
    QCoro::Task<void> addFigmaFile(QString link, QUuid productID);
    QCoro::Task<void> removeFigmaFile(QString key, QUuid productID);

    // Saves a credential in the keychain. When the desktop has no keyring
    // to keep it, the account still works until quitting, and the first
    // time this run the window says so.
    void keep(const QByteArray &data, const QString &account);

Q_SIGNALS:
    void gitHubLoginChanged();
    void vercelLoginChanged();
    void figmaLoginChanged();
    void expoLoginChanged();
    void supabaseLoginChanged();
    void appStoreLoginChanged();
    void playLoginChanged();

private:
    using ProductChange = std::function<void(Product &)>;
    // Writes the columns to the product's backend row, then the change to
    // the local product, then reads production again. `service` names the
    // service in the failure's sentence.
    QCoro::Task<void> updateProduct(QUuid productID, QString service, QJsonObject values, ProductChange change);

    // One add or remove of a product's Figma files at a time: each waits
    // for the one before it (whatever that ended with) and is the next
    // one's turn to wait for.
    using FigmaAdded = std::shared_ptr<std::optional<FigmaFile>>;
    QCoro::Task<void> addFigmaFileInTurn(SharedTask<void> before, QString key, QString token, QUuid productID,
                                         FigmaAdded added);
    QCoro::Task<void> removeFigmaFileInTurn(SharedTask<void> before, QString key, QUuid productID);
    QCoro::Task<void> setFigmaFiles(QList<FigmaFileRef> files, QUuid productID);

    AppState &m_state;
    ServiceEndpoints m_endpoints;
    QHash<QUuid, SharedTask<void>> m_figmaEdits;
    std::shared_ptr<GooglePlayTokenCache> m_playTokens;
    bool m_unrememberedSaid = false;
};

} // namespace tavorn
