// Page versions kept by the backend, and images stored for pages.
#include "app/AppState.h"

#include "app/NeedingConnection.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QPointer>

namespace tavorn {

QCoro::Task<QList<PageVersion>> AppState::loadVersions(QUuid pageID)
{
    if (!m_client)
        throw SupabaseError::notConfigured();
    const SupabaseClient::Query query{{QStringLiteral("select"), QStringLiteral("id,title,content,created_at")},
                                      {QStringLiteral("page_id"), QStringLiteral("eq.") + Uuid::lower(pageID)},
                                      {QStringLiteral("order"), QStringLiteral("created_at.desc")},
                                      {QStringLiteral("limit"), QStringLiteral("30")}};
    const QJsonArray rows = co_await m_client->select(QStringLiteral("page_versions"), query);
    QList<PageVersion> versions;
    versions.reserve(rows.size());
    for (const QJsonValue &row : rows)
        versions.append(PageVersion::fromJson(Json::decodeValue<QJsonObject>(row, QStringLiteral("page_versions"))));
    co_return versions;
}

QCoro::Task<void> AppState::restore(PageVersion version, QUuid pageID)
{
    QPointer<AppState> self(this);
    co_await flushAll();
    if (!self)
        co_return;
    saveLocal(pageID, version.title, version.content);
    // The open editor reloads even when nothing changed.
    noteRemoteChange(pageID);
}

QCoro::Task<QUrl> AppState::uploadImage(QByteArray data, QString fileExtension, QString contentType, QUuid pageID)
{
    const auto product = productInStore(m_selectedProductID);
    if (!m_client || !product)
        throw SupabaseError::notSignedIn();
    if (data.size() > maxImageBytes)
        throw SupabaseError::http(413, std::nullopt, QStringLiteral("La imagen pesa más de 5 MB."));
    const QString path = Uuid::lower(product->workspaceID) + u'/' + Uuid::lower(pageID) + u'/' +
                         Uuid::lower(QUuid::createUuid()) + u'.' + fileExtension;
    co_return co_await needingConnection(
        QStringLiteral("Subir imágenes"),
        m_client->upload(QStringLiteral("page-images"), path, std::move(data), std::move(contentType)));
}

} // namespace tavorn
