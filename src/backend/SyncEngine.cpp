#include "backend/SyncEngine.h"

#include "backend/SupabaseError.h"
#include "model/PageTemplate.h"
#include "model/Product.h"
#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/NetworkError.h"
#include "platform/Uuid.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString templateColumns = u"id,workspace_id,name,kind,idea,content"_s;
const QString pageListColumns
    = u"id,product_id,parent_id,title,slug,kind,status,is_public,position,edited_at,number,area,related,written_by"_s;
const QString pageTextColumns
    = u"id,product_id,parent_id,title,slug,content,kind,status,is_public,position,edited_at,number,area,related,"
      "written_by"_s;

bool isRejectedSession(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError &refusal) {
        return refusal.kind() == SupabaseError::Case::notSignedIn;
    } catch (...) {
        return false;
    }
}

bool isAbandoned(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SyncAbandoned &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A refusal that the same request would meet again: the backend refused
// the request itself (not its timing, a conflict another page may clear, or
// the load), or its answer could not be read.
bool lasts(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UnreadableRow &) {
        return true;
    } catch (const SupabaseError &refusal) {
        const int status = refusal.status();
        return refusal.kind() == SupabaseError::Case::http && status >= 400 && status < 500 && status != 408
            && status != 409 && status != 425 && status != 429;
    } catch (...) {
        return false;
    }
}

// What the backend answered matches what was sent, in the fields an editor
// shows.
bool sameAsSent(const ServerPage &row, const LocalPage &sent)
{
    return row.title == sent.title && row.content.value_or(QString()) == sent.content && row.kind == sent.kind
        && row.status == sent.status && row.area == sent.area && row.related.value_or(QList<QUuid>()) == sent.related;
}

// The id of a raw row, when it has one, for paging and naming it.
QString rowID(const QJsonValue &row)
{
    return row.toObject().value(u"id"_s).toString();
}

} // namespace

UnreadableRow::UnreadableRow(const QString &what, const QString &identifier, const QString &name, const QString &reason)
    : Error(
        name.isEmpty()
            ? u"El servidor tiene %1 que Tavorn no puede leer (id %2): %3"_s.arg(what, identifier, reason)
            : u"El servidor tiene %1 que Tavorn no puede leer, «%2» (id %3): %4"_s.arg(what, name, identifier, reason)),
      id(identifier)
{ }

// Decodes every row it can; the others are noted (the first one is what the
// pass reports) and their ids kept, so nothing local is dropped for them.
// When some rows could not be read, which cached element they were is not
// always known: every cached element missing from the decoded list stays.
template <typename T>
QList<T> SyncEngine::keepingUnreadable(const QJsonArray &rows, const QString &what, const QList<T> &cached)
{
    const qsizetype before = m_unreadableCount;
    QList<T> decoded = decodeRows<T>(rows, what);
    if (m_unreadableCount == before)
        return decoded;
    QSet<QUuid> ids;
    for (const T &element : decoded)
        ids.insert(element.id);
    for (const T &element : cached) {
        if (!ids.contains(element.id))
            decoded.append(element);
    }
    return decoded;
}

template <typename T> QList<T> SyncEngine::decodeRows(const QJsonArray &rows, const QString &what)
{
    QList<T> list;
    list.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        try {
            list.append(T::fromJson(Json::decodeValue<QJsonObject>(row, u"fila"_s)));
        } catch (const Json::DecodeError &error) {
            const QString id = rowID(row);
            if (const auto uuid = Uuid::parse(id))
                m_unreadableIDs.insert(*uuid);
            const QJsonObject object = row.toObject();
            const QString name = object.value(u"title"_s).toString(object.value(u"name"_s).toString());
            ++m_unreadableCount;
            if (!m_firstUnreadable)
                m_firstUnreadable = UnreadableRow(what, id.left(36), name.left(80), error.message());
        }
    }
    return list;
}

SyncEngine::SyncEngine(SupabaseClient &client, LocalStore &store, Clock &clock, Hooks hooks, CancellationToken stop)
    : m_client(&client), m_store(&store), m_clock(clock), m_hooks(std::move(hooks)), m_stop(std::move(stop))
{ }

void SyncEngine::throwIfAbandoned() const
{
    if (!m_store || !m_client || m_stop.isCancelled())
        throw SyncAbandoned();
}

LocalStore &SyncEngine::store()
{
    throwIfAbandoned();
    return *m_store;
}

SupabaseClient &SyncEngine::client()
{
    throwIfAbandoned();
    return *m_client;
}

void SyncEngine::note(const QUuid &pageID) const
{
    if (m_hooks.remoteChange)
        m_hooks.remoteChange(pageID);
}

QString SyncEngine::inList(const QList<QUuid> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const QUuid &id : ids)
        texts.append(Uuid::lower(id));
    return u"in.("_s + texts.join(u',') + u')';
}

QJsonObject SyncEngine::syncPageParams(const LocalPage &page)
{
    QJsonArray related;
    for (const QUuid &id : page.related)
        related.append(Uuid::lower(id));
    return QJsonObject{
        {u"p_id"_s, Uuid::lower(page.id)},
        {u"p_product_id"_s, Uuid::lower(page.productID)},
        {u"p_parent_id"_s, page.parentID ? QJsonValue(Uuid::lower(*page.parentID)) : QJsonValue()},
        {u"p_title"_s, page.title},
        {u"p_content"_s, page.content},
        {u"p_kind"_s, page.kind.rawValue()},
        {u"p_status"_s, page.status.rawValue()},
        {u"p_area"_s, Json::orNull(page.area)},
        {u"p_related"_s, related},
        {u"p_position"_s, page.position},
        {u"p_edited_at"_s, IsoDate::formatUtcMillis(page.editedAt)},
        {u"p_base_edited_at"_s, Json::orNull(page.serverEditedAt)},
    };
}

QCoro::Task<void> SyncEngine::run()
{
    m_firstUnreadable.reset();
    m_unreadableIDs.clear();
    m_unreadableCount = 0;
    co_await pushDeletes();
    const PushOutcome pushed = co_await pushPages();
    // After the pages: a page new on the backend must be there first.
    const PushOutcome keptVersions = co_await pushKeptVersions();
    co_await pull();
    if (m_hooks.downloaded)
        m_hooks.downloaded();
    if (pushed.firstRefusal)
        std::rethrow_exception(pushed.firstRefusal);
    if (keptVersions.firstRefusal)
        std::rethrow_exception(keptVersions.firstRefusal);
    if (m_firstUnreadable)
        throw UnreadableRow(*m_firstUnreadable);
}

QCoro::Task<void> SyncEngine::pushDeletes()
{
    // In batches, as the texts are read: one long id list would make a
    // request line that proxies refuse, and every later pass would stop here.
    const QList<QUuid> snapshot = store().pendingDeletes().values();
    for (qsizetype start = 0; start < snapshot.size(); start += deleteBatchSize) {
        const QList<QUuid> batch = snapshot.mid(start, deleteBatchSize);
        SupabaseClient::Query where{{u"id"_s, inList(batch)}};
        co_await client().remove(u"pages"_s, std::move(where), m_stop);
        // Ids queued while the request ran stay pending.
        store().clearDeletes(QSet<QUuid>(batch.cbegin(), batch.cend()));
    }
}

QCoro::Task<SyncEngine::PushOutcome> SyncEngine::pushPages()
{
    QList<LocalPage> dirty;
    for (const LocalPage &page : store().pages()) {
        if (page.dirty)
            dirty.append(page);
    }
    std::stable_sort(dirty.begin(), dirty.end(), [](const LocalPage &a, const LocalPage &b) {
        if (a.parentID.has_value() != b.parentID.has_value())
            return !a.parentID.has_value();
        return a.position < b.position;
    });

    std::exception_ptr firstRefusal;
    for (const LocalPage &page : std::as_const(dirty)) {
        const QJsonObject request = syncPageParams(page);
        std::exception_ptr failure = store().pushRefusals().waiting(page.id, request, m_clock.now());
        if (!failure) {
            try {
                const QJsonValue answer = co_await client().rpc(u"sync_page"_s, request, m_stop);
                store(); // still signed in?
                applyPushResult(pushAnswer(answer, page), page);
                store().pushRefusals().accepted(page.id);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure)
                continue;
            throwIfAbandoned();
            if (isAbandoned(failure) || isOffline(failure) || isRejectedSession(failure))
                std::rethrow_exception(failure);
            if (lasts(failure))
                store().pushRefusals().refused(page.id, request, failure, m_clock.now());
        }
        if (!firstRefusal)
            firstRefusal = failure;
    }
    co_return PushOutcome{firstRefusal};
}

QCoro::Task<SyncEngine::PushOutcome> SyncEngine::pushKeptVersions()
{
    const QList<KeptVersion> kept = store().keptVersions();
    std::exception_ptr firstRefusal;
    for (const KeptVersion &version : kept) {
        std::exception_ptr failure;
        bool held = false;
        try {
            const QJsonObject row{{u"id"_s, Uuid::lower(version.id)},
                                  {u"page_id"_s, Uuid::lower(version.pageID)},
                                  {u"title"_s, version.title},
                                  {u"content"_s, version.content},
                                  {u"created_at"_s, IsoDate::formatUtcMillis(version.keptAt)}};
            co_await client().insert(u"page_versions"_s, row, u"id"_s, m_stop);
            held = true;
        } catch (const SupabaseError &refusal) {
            // 23505: sent before, its answer lost; 23503: the page is gone.
            const auto code = refusal.postgresCode();
            held = code == u"23505"_s || code == u"23503"_s;
            if (!held)
                failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        throwIfAbandoned();
        if (held) {
            store().dropKeptVersions({version.id});
            continue;
        }
        if (isAbandoned(failure) || isOffline(failure) || isRejectedSession(failure))
            std::rethrow_exception(failure);
        if (!firstRefusal)
            firstRefusal = failure;
    }
    co_return PushOutcome{firstRefusal};
}

// The stored row `sync_page` answered for `sent`; an answer no record reads
// (a value stored out of range) names the page it was for.
ServerPage SyncEngine::pushAnswer(const QJsonValue &answer, const LocalPage &sent)
{
    try {
        return ServerPage::fromJson(Json::decodeValue<QJsonObject>(answer, u"sync_page"_s));
    } catch (const Json::DecodeError &error) {
        throw UnreadableRow(u"una página"_s, Uuid::lower(sent.id), sent.title.left(80), error.message());
    }
}

void SyncEngine::applyPushResult(const ServerPage &row, const LocalPage &sent)
{
    LocalStore &cache = store();
    const auto it = cache.pages().constFind(sent.id);
    if (it == cache.pages().constEnd()) {
        // Deleted here while the call ran: the next pass deletes what it wrote.
        cache.markDeleted(sent.id);
        return;
    }
    LocalPage current = *it;
    const bool same = sameAsSent(row, sent);
    if (current.revision == sent.revision) {
        LocalPage accepted = LocalPage::fromServer(row, m_clock.now());
        accepted.revision = current.revision;
        cache.put(accepted);
        if (!same)
            note(sent.id);
        return;
    }
    // Edited during the call: it stays dirty. When the server took exactly
    // what was sent, the newer edit goes out next on the new base.
    if (same) {
        current.serverEditedAt = row.editedAt;
        current.slug = row.slug;
        current.number = row.number;
        cache.put(current);
    }
}

QCoro::Task<QList<ServerPage>> SyncEngine::listPages()
{
    // Read by id in bounded pages, so that a cap on the rows of one answer
    // cannot cut the list short; the list is whole only once a page comes
    // back empty.
    QList<ServerPage> rows;
    std::optional<QString> after;
    for (;;) {
        SupabaseClient::Query query{
            {u"select"_s, pageListColumns}, {u"order"_s, u"id"_s}, {u"limit"_s, QString::number(listPageSize)}};
        if (after)
            query.insert(u"id"_s, u"gt."_s + *after);
        const QJsonArray answer = co_await client().select(u"pages"_s, std::move(query), m_stop);
        store();
        if (answer.isEmpty())
            co_return rows;
        // The cursor follows the raw rows: an unreadable last row still moves it.
        const QString last = rowID(answer.last()).toLower();
        if (last.isEmpty() || (after && last <= *after))
            throw Error(u"El servidor ha devuelto la lista de páginas en otro orden."_s);
        after = last;
        rows.append(decodeRows<ServerPage>(answer, u"una página"_s));
    }
}

QCoro::Task<void> SyncEngine::pull()
{
    SupabaseClient::Query productQuery{{u"select"_s, QString(Product::columns)}, {u"order"_s, u"created_at"_s}};
    const QJsonArray productRows = co_await client().select(u"products"_s, std::move(productQuery), m_stop);
    store().setProducts(keepingUnreadable(productRows, u"un producto"_s, store().products()));

    SupabaseClient::Query templateQuery{{u"select"_s, templateColumns}, {u"order"_s, u"name"_s}};
    const QJsonArray templateRows = co_await client().select(u"page_templates"_s, std::move(templateQuery), m_stop);
    store().setTemplates(keepingUnreadable(templateRows, u"una plantilla"_s, store().templates()));

    const QList<ServerPage> listed = co_await listPages();
    QSet<QUuid> listedIDs;
    listedIDs.reserve(listed.size());
    QList<QUuid> needed;
    {
        LocalStore &cache = store();
        for (const ServerPage &row : listed) {
            listedIDs.insert(row.id);
            if (cache.pendingDeletes().contains(row.id))
                continue;
            const auto it = cache.pages().constFind(row.id);
            if (it == cache.pages().constEnd()
                || (!it->dirty && (!it->serverEditedAt || *it->serverEditedAt != row.editedAt))) {
                needed.append(row.id);
                continue;
            }
            LocalPage page = *it;
            page.slug = row.slug;
            page.isPublic = row.isPublic;
            page.number = row.number;
            cache.put(page);
        }
    }

    for (qsizetype start = 0; start < needed.size(); start += textBatchSize) {
        SupabaseClient::Query textQuery{{u"select"_s, pageTextColumns},
                                        {u"id"_s, inList(needed.mid(start, textBatchSize))}};
        const QJsonArray answer = co_await client().select(u"pages"_s, std::move(textQuery), m_stop);
        LocalStore &cache = store();
        const QList<ServerPage> rows = decodeRows<ServerPage>(answer, u"una página"_s);
        for (const ServerPage &row : rows) {
            const auto it = cache.pages().constFind(row.id);
            const bool existed = it != cache.pages().constEnd();
            if ((existed && it->dirty) || cache.pendingDeletes().contains(row.id))
                continue; // a local edit or deletion made meanwhile wins
            cache.put(LocalPage::fromServer(row, m_clock.now()));
            if (existed)
                note(row.id);
        }
    }

    LocalStore &cache = store();
    QList<QUuid> gone;
    for (const LocalPage &page : cache.pages()) {
        if (!listedIDs.contains(page.id) && !m_unreadableIDs.contains(page.id) && !page.dirty && page.serverEditedAt)
            gone.append(page.id);
    }
    for (const QUuid &id : std::as_const(gone))
        cache.remove(id);
}

} // namespace tavorn
