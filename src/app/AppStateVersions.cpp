// Page versions kept by the backend, and images stored for pages.
#include "app/AppState.h"

#include "app/NeedingConnection.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

QCoro::Task<QList<PageVersion>> AppState::loadVersions(QUuid pageID)
{
    if (!m_client)
        throw SupabaseError::notConfigured();
    const SupabaseClient::Query query{{u"select"_s, u"id,title,content,created_at"_s},
                                      {u"page_id"_s, u"eq."_s + Uuid::lower(pageID)},
                                      {u"order"_s, u"created_at.desc"_s},
                                      {u"limit"_s, u"30"_s}};
    const QJsonArray rows = co_await m_client->select(u"page_versions"_s, query);
    QList<PageVersion> versions;
    versions.reserve(rows.size());
    for (const QJsonValue &row : rows)
        versions.append(PageVersion::fromJson(Json::decodeValue<QJsonObject>(row, u"page_versions"_s)));
    co_return versions;
}

QCoro::Task<void> AppState::restore(PageVersion version, QUuid pageID)
{
    QPointer<AppState> self(this);
    const CancellationToken session = m_sessionScope.token();
    co_await flushAll();
    if (!self || session.isCancelled())
        co_return;
    // The backend keeps the text it replaces, but an edit not sent yet never
    // reached it: that text is kept here and the sync makes it a version.
    const auto page = localPage(pageID);
    if (m_store && page && page->dirty && (page->title != version.title || page->content != version.content)) {
        m_store->keepVersion(
            KeptVersion{QUuid::createUuid(), pageID, page->title, page->content, m_clock.now().toUTC()});
    }
    saveLocal(pageID, version.title, version.content);
    // The open editor reloads even when nothing changed.
    noteRemoteChange(pageID);
}

const QString AppState::imageTooLarge = u"La imagen pesa más de 5 MB."_s;

QCoro::Task<QUrl> AppState::uploadImage(QByteArray data, QString fileExtension, QString contentType, QUuid pageID)
{
    const auto product = productInStore(m_selectedProductID);
    if (!m_client || !product)
        throw SupabaseError::notSignedIn();
    if (data.size() > maxImageBytes)
        throw SupabaseError::http(413, std::nullopt, imageTooLarge);
    const QString path = Uuid::lower(product->workspaceID) + u'/' + Uuid::lower(pageID) + u'/'
        + Uuid::lower(QUuid::createUuid()) + u'.' + fileExtension;
    co_return co_await needingConnection(
        u"Subir imágenes"_s, m_client->upload(u"page-images"_s, path, std::move(data), std::move(contentType)));
}

} // namespace tavorn
