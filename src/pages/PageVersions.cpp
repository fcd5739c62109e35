#include "pages/PageVersions.h"

#include "app/AppState.h"
#include "backend/SupabaseError.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

PageVersions::PageVersions(AppState &state) : m_state(state)
{ }

QCoro::Task<QList<PageVersion>> PageVersions::loadVersions(QUuid pageID)
{
    SupabaseClient *client = m_state.client();
    if (!client)
        throw SupabaseError::notConfigured();
    const SupabaseClient::Query query{{u"select"_s, u"id,title,content,created_at"_s},
                                      {u"page_id"_s, u"eq."_s + Uuid::lower(pageID)},
                                      {u"order"_s, u"created_at.desc"_s},
                                      {u"limit"_s, u"30"_s}};
    const QJsonArray rows = co_await client->select(u"page_versions"_s, query);
    QList<PageVersion> versions;
    versions.reserve(rows.size());
    for (const QJsonValue &row : rows)
        versions.append(PageVersion::fromJson(Json::decodeValue<QJsonObject>(row, u"page_versions"_s)));
    co_return versions;
}

QCoro::Task<void> PageVersions::restore(PageVersion version, QUuid pageID)
{
    AppState &state = m_state;
    QPointer<AppState> self(&state);
    const CancellationToken session = state.sessionScope();
    co_await state.flushAll();
    if (!self || session.isCancelled())
        co_return;
    // The backend keeps the text it replaces, but an edit not sent yet never
    // reached it: that text is kept here and the sync makes it a version.
    const auto page = state.localPage(pageID);
    LocalStore *store = state.store();
    if (store && page && page->dirty && (page->title != version.title || page->content != version.content)) {
        store->keepVersion(
            KeptVersion{QUuid::createUuid(), pageID, page->title, page->content, state.clock().now().toUTC()});
    }
    state.saveLocal(pageID, version.title, version.content);
    // The open editor reloads even when nothing changed.
    state.noteRemoteChange(pageID);
}

} // namespace tavorn
