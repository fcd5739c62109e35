#pragma once

#include "BlockingWait.h"
#include "DevBackend.h"
#include "app/AppState.h"
#include "backend/Configuration.h"
#include "backend/LocalStore.h"
#include "backend/SupabaseClient.h"
#include "backend/SupabaseError.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// A signed-in AppState against the in-process local backend, with the user's
// local store open. The backend gives a new account its workspace.
struct BackendFixture
{
    QTemporaryDir settingsDir;
    devbackend::DevBackend backend;
    MemoryKeychain keychain;
    UserDefaults defaults{settingsDir.path() + u"/settings.json"_s};
    std::unique_ptr<AppState> state;
    QUuid userID;

    static inline const QString password = u"secreto-largo-123"_s;

    std::unique_ptr<SupabaseClient> signedInClient(const QString &email, Keychain &into)
    {
        const auto id = backend.createUser(email, password);
        if (!id)
            qFatal("the local backend refused the account %s", qPrintable(email));
        const Configuration configuration(QJsonObject{{Configuration::supabaseURLKey, backend.baseUrl().toString()},
                                                      {Configuration::supabaseAnonKeyKey, backend.anonKey()}});
        auto client = SupabaseClient::create(configuration, into);
        blockingWait(client->signIn(email, password));
        return client;
    }

    explicit BackendFixture(const QString &email = u"ana@example.com"_s)
    {
        backend.setPasswordIterations(1);
        if (!backend.start())
            qFatal("the local backend did not start");
        auto client = signedInClient(email, keychain);
        userID = client->session()->userID;
        state = std::make_unique<AppState>(std::move(client), Clock::system(), defaults, keychain);
        state->setStore(std::make_unique<LocalStore>(userID));
    }

    ~BackendFixture()
    {
        state.reset();
        LocalStore::erase(userID);
    }

    LocalStore &store() { return *state->store(); }

    qsizetype requests(const QString &method, const QString &path) const
    {
        return backend.requestLog().count(method, path);
    }

    qsizetype uploads() const
    {
        qsizetype count = 0;
        for (const auto &entry : backend.requestLog().entries())
            count += entry.path.startsWith(u"/storage/"_s) ? 1 : 0;
        return count;
    }
};

// The message and status of what `task` threw; empty when it did not throw.
template <typename T> inline std::pair<QString, int> failureOf(QCoro::Task<T> task)
{
    try {
        blockingWait(std::move(task));
    } catch (const SupabaseError &error) {
        return {error.message(), error.status()};
    } catch (const Error &error) {
        return {error.message(), -1};
    }
    return {};
}

} // namespace tavorn::test
