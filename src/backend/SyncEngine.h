#pragma once

#include "backend/LocalStore.h"
#include "backend/SupabaseClient.h"
#include "model/LocalPage.h"
#include "model/ServerPage.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Error.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <exception>
#include <functional>
#include <optional>

namespace tavorn {

// Raised when the store or the client went away during a pass, or its stop
// token was cancelled (the user signed out meanwhile): the pass ends without
// touching anything more.
class SyncAbandoned : public Error
{
public:
    SyncAbandoned() : Error(QString()) { }
};

// A row the backend sent that no record decodes (written by another client
// or by hand): the message names it and says what is wrong.
class UnreadableRow : public Error
{
public:
    UnreadableRow(const QString &what, const QString &id, const QString &name, const QString &reason);
    QString id;
};

// One sync pass between the backend and the signed-in user's store: sends
// the deletions made here, sends every dirty page through `sync_page` and
// the page texts kept to become versions (a restore's), then
// downloads products, templates and the page list, fetching text only for
// pages that are new here or changed on the server, and drops clean pages
// the server no longer lists.
//
// Local edits always win: the store is read again after every request, so a
// page typed into while its upload runs stays dirty, and downloaded text
// never replaces a dirty page.
class SyncEngine final
{
public:
    struct Hooks
    {
        // A cached page was replaced by a server version that may differ
        // from what its editor shows.
        std::function<void(const QUuid &pageID)> remoteChange;
        // The download finished (before a refused page is reported).
        std::function<void()> downloaded;
    };

    // Ids per text request, and rows per page-list request.
    static constexpr int textBatchSize = 50;
    static constexpr int deleteBatchSize = 50;
    static constexpr int listPageSize = 1000;

    // `stop` ends the pass: its request in flight is aborted and nothing it
    // answers is written.
    SyncEngine(SupabaseClient &client, LocalStore &store, Clock &clock, Hooks hooks = {}, CancellationToken stop = {});

    // The whole pass. Throws what ended it (offline, a rejected session, a
    // failed request, SyncAbandoned), or, when it ran to its end, the first
    // page the backend refused, or else an UnreadableRow: a row the backend
    // holds that no record decodes is skipped, everything else still syncs
    // and the local copy of that row is kept.
    QCoro::Task<void> run();

    // The first row of the last pass that could not be decoded.
    const std::optional<UnreadableRow> &firstUnreadable() const { return m_firstUnreadable; }

    // What sending the dirty pages left: the first page the backend refused.
    struct PushOutcome
    {
        std::exception_ptr firstRefusal;
    };

    QCoro::Task<void> pushDeletes();
    // Sends the dirty pages, top-level ones first, then by position. Throws
    // only what ends the pass (offline, a rejected session); every other
    // refusal leaves its page dirty and the rest are still sent. A request
    // the backend refused for good is not sent again while its wait runs
    // (see PushRefusals): its earlier refusal is reported instead.
    QCoro::Task<PushOutcome> pushPages();
    static ServerPage pushAnswer(const QJsonValue &answer, const LocalPage &sent);
    void applyPushResult(const ServerPage &row, const LocalPage &sent);
    // Writes each kept version as a row of `page_versions`, dropping it once
    // the backend holds it (also when it already did, or when its page is
    // gone there). Throws only what ends the pass; another refusal keeps it
    // for the next pass and is returned.
    QCoro::Task<PushOutcome> pushKeptVersions();
    QCoro::Task<void> pull();

    // The twelve parameters of `sync_page` for one page.
    static QJsonObject syncPageParams(const LocalPage &page);
    // "in.(a,b,c)" with the ids in lower case.
    static QString inList(const QList<QUuid> &ids);

private:
    template <typename T> QList<T> decodeRows(const QJsonArray &rows, const QString &what);
    // The decoded rows, plus every cached element they lack when any row was unreadable.
    template <typename T>
    QList<T> keepingUnreadable(const QJsonArray &rows, const QString &what, const QList<T> &cached);
    // Throw SyncAbandoned once the store or the client is gone or the pass
    // was stopped.
    LocalStore &store();
    SupabaseClient &client();
    void throwIfAbandoned() const;
    QCoro::Task<QList<ServerPage>> listPages();
    void note(const QUuid &pageID) const;

    QPointer<SupabaseClient> m_client;
    QPointer<LocalStore> m_store;
    Clock &m_clock;
    Hooks m_hooks;
    CancellationToken m_stop;
    std::optional<UnreadableRow> m_firstUnreadable;
    QSet<QUuid> m_unreadableIDs;
    qsizetype m_unreadableCount = 0;
};

} // namespace tavorn
