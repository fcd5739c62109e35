#pragma once

// For tests that link the backend and the local backend: a local backend on
// loopback with one signed-in user, and helpers that act as "another
// device" writing to it.

#include "BlockingWait.h"
#include "DevBackend.h"
#include "backend/SupabaseClient.h"
#include "backend/SyncEngine.h"
#include "model/LocalPage.h"
#include "model/Product.h"
#include "platform/Json.h"
#include "platform/MemoryKeychain.h"
#include "platform/Uuid.h"

#include <QJsonArray>

#include <memory>
#include <stdexcept>

namespace tavorn::test {

using namespace Qt::StringLiterals;

struct SignedInBackend
{
    devbackend::DevBackend backend;
    MemoryKeychain keychain;
    QString email = u"ana@example.com"_s;
    QString password = u"una-clave-larga-1"_s;
    QUuid userID;
    QUuid workspaceID;
    std::unique_ptr<SupabaseClient> client;

    explicit SignedInBackend(Clock &clock = Clock::system())
    {
        backend.setPasswordIterations(1000);
        if (!backend.start())
            throw std::runtime_error("the local backend did not start");
        userID = *Uuid::parse(*backend.createUser(email, password));
        client = makeClient(clock);
        blockingWait(client->signIn(email, password));
        const QJsonArray workspaces = blockingWait(client->select(u"workspaces"_s));
        workspaceID = *Uuid::parse(workspaces.first().toObject().value(u"id"_s).toString());
    }

    // A second client for the same backend, sharing the keychain (and so
    // the stored session).
    std::unique_ptr<SupabaseClient> makeClient(Clock &clock = Clock::system())
    {
        const Configuration configuration(QJsonObject{{Configuration::supabaseURLKey, backend.baseUrl().toString()},
                                                      {Configuration::supabaseAnonKeyKey, backend.anonKey()}});
        return SupabaseClient::create(configuration, keychain, clock);
    }

    Product addProduct(const QString &name)
    {
        const QJsonObject values{
            {u"workspace_id"_s, Uuid::lower(workspaceID)}, {u"name"_s, name}, {u"slug"_s, name.toLower()}};
        return Product::fromJson(blockingWait(client->insert(u"products"_s, values)));
    }

    // Writes a page as another device would, and gives back its row.
    ServerPage writePage(const LocalPage &page)
    {
        const QJsonValue row = blockingWait(client->rpc(u"sync_page"_s, SyncEngine::syncPageParams(page)));
        return ServerPage::fromJson(row.toObject());
    }

    static LocalPage newPage(const QUuid &productID, const QString &title, const QString &content = {},
                             const std::optional<QUuid> &parentID = std::nullopt, double position = 1,
                             PageKind kind = PageKind::doc)
    {
        LocalPage page = LocalPage::newIn(productID, parentID, kind, position, std::nullopt, std::nullopt,
                                          QDateTime::currentDateTimeUtc());
        page.title = title;
        page.content = content;
        return page;
    }

    std::optional<QJsonObject> serverRow(const QUuid &pageID) const
    {
        for (const QJsonValue &row : backend.allRows(u"pages"_s)) {
            if (row.toObject().value(u"id"_s).toString() == Uuid::lower(pageID))
                return row.toObject();
        }
        return std::nullopt;
    }

    // Requests with this method and path whose decoded query contains `part`.
    QList<devbackend::LoggedRequest> requests(const QString &method, const QString &path,
                                              const QString &part = {}) const
    {
        QList<devbackend::LoggedRequest> found;
        for (const devbackend::LoggedRequest &entry : backend.requestLog().entries()) {
            if (entry.method == method && entry.path == path && entry.query.contains(part))
                found.append(entry);
        }
        return found;
    }
};

} // namespace tavorn::test
