/*
 * Uploads an image for a page of the selected product and returns its address, throwing when there
 * is no client, no product or too much data.
 */
#include "editor/PageImages.h"

#include "app/AppState.h"
#include "app/NeedingConnection.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QString PageImages::imageTooLarge = u"La imagen pesa más de 5 MB."_s;

PageImages::PageImages(AppState &state) : m_state(state)
{ }

QCoro::Task<QUrl> PageImages::uploadImage(QByteArray data, QString fileExtension, QString contentType, QUuid pageID)
{
    const auto product = m_state.productInStore(m_state.selectedProductID());
    SupabaseClient *client = m_state.client();
    if (!client || !product)
        throw SupabaseError::notSignedIn();
    // Checked before anything is sent; exactly 5 * 1024 * 1024 bytes still passes.
    if (data.size() > maxImageBytes)
        throw SupabaseError::http(413, std::nullopt, imageTooLarge);
    // The path is workspace/page/random id.extension, so uploading the same picture twice makes
    // two objects instead of colliding on one name.
    const QString path = Uuid::lower(product->workspaceID) + u'/' + Uuid::lower(pageID) + u'/'
        + Uuid::lower(QUuid::createUuid()) + u'.' + fileExtension;
    co_return co_await needingConnection(
        u"Subir imágenes"_s, client->upload(u"page-images"_s, path, std::move(data), std::move(contentType)));
}

} // namespace tavorn
