#pragma once

#include "BlockingWait.h"
#include "SignedInBackend.h"
#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "platform/NetworkMonitor.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <memory>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// An AppState on a manual clock, private settings and its own keychain,
// whose client talks to a local backend with one user (and, unless told
// otherwise, one product). The state is signed in with a session of its
// own; the backend fixture's client acts as another device.
struct SessionFixture
{
    QTemporaryDir settingsDir;
    ManualClock clock;
    UserDefaults defaults{settingsDir.path() + u"/settings.json"_s};
    SignedInBackend server;
    MemoryKeychain keychain;
    std::unique_ptr<AppState> state;
    ManualNetworkMonitor *monitor = nullptr;
    QList<QUrl> opened;
    Product product;

    struct Options
    {
        bool signedIn = true;
        bool withProduct = true;
        bool withClient = true;
    };

    SessionFixture() : SessionFixture(Options()) { }
    explicit SessionFixture(Options options)
    {
        if (options.withProduct)
            product = server.addProduct(u"Alfa"_s);
        std::unique_ptr<SupabaseClient> client;
        if (options.withClient) {
            const Configuration configuration(
                QJsonObject{{Configuration::supabaseURLKey, server.backend.baseUrl().toString()},
                            {Configuration::supabaseAnonKeyKey, server.backend.anonKey()}});
            client = SupabaseClient::create(configuration, keychain, clock);
            if (options.signedIn)
                blockingWait(client->signIn(server.email, server.password));
        }
        state = std::make_unique<AppState>(std::move(client), clock, defaults, keychain);
        state->setNetworkMonitorFactory([this] {
            auto created = std::make_unique<ManualNetworkMonitor>();
            monitor = created.get();
            return created;
        });
        state->setURLOpener([this](const QUrl &url) { opened.append(url); });
    }

    ~SessionFixture()
    {
        state.reset();
        LocalStore::erase(server.userID);
    }

    void start() { blockingWait(state->start()); }
    void sync() { blockingWait(state->sync()); }
    LocalStore &store() const { return *state->store(); }
    LocalPage page(const QUuid &id) const { return state->store()->pages().value(id); }

    // Sync passes seen by the backend so far (each reads the products once).
    qsizetype passes() const { return server.requests(u"GET"_s, u"/rest/v1/products"_s).size(); }

    // The backend no longer answers the app's requests.
    void goOffline() { server.backend.faults().dropAlways(u"/rest/v1/*"_s); }
    void goOnline() { server.backend.faults().clear(); }
};

} // namespace tavorn::test
