// Uploads of SupabaseClient to the backend's file storage.
#include "backend/ImageType.h"
#include "backend/QueryString.h"
#include "backend/SupabaseClient.h"
#include "backend/SupabaseError.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Each part of a bucket or object name: not empty, not a step up or a
// "..", no backslash. "/" only ever separates parts.
bool isSafeNamePart(const QString &part)
{
    return !part.isEmpty() && part != u"." && !part.contains(u"..") && !part.contains(u'\\');
}

QStringList objectSegments(const QString &bucket, const QString &path)
{
    const QStringList parts = path.split(u'/');
    if (!isSafeNamePart(bucket) || bucket.contains(u'/'))
        return {};
    for (const QString &part : parts) {
        if (!isSafeNamePart(part))
            return {};
    }
    return QStringList{bucket} + parts;
}

// The bytes must be one of the four picture formats, and the content type
// and the file's extension must name that same format.
bool isAcceptedImage(const QByteArray &data, const QString &contentType, const QString &fileName)
{
    const std::optional<ImageType> actual = ImageType::sniff(data);
    if (!actual)
        return false;
    const std::optional<ImageType> declared = ImageType::fromContentType(contentType);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const std::optional<ImageType> named = dot < 0 ? std::nullopt : ImageType::fromExtension(fileName.mid(dot + 1));
    return declared && named && *declared == *actual && *named == *actual;
}

} // namespace

QUrl SupabaseClient::publicURL(const QString &bucket, const QString &path) const
{
    return QueryString::appendingPath(m_baseURL,
                                      QStringList{u"storage"_s, u"v1"_s, u"object"_s, u"public"_s} + QStringList{bucket}
                                          + path.split(u'/'));
}

QCoro::Task<QUrl> SupabaseClient::upload(QString bucket, QString path, QByteArray data, QString contentType,
                                         CancellationToken cancel)
{
    const QStringList segments = objectSegments(bucket, path);
    if (segments.isEmpty())
        throw SupabaseError::http(400, std::nullopt, u"El nombre del archivo no es válido."_s);
    if (!isAcceptedImage(data, contentType, segments.last()))
        throw SupabaseError::http(400, std::nullopt, u"Solo se pueden subir imágenes PNG, JPEG, GIF o WebP."_s);

    const QUrl url = QueryString::appendingPath(m_baseURL, QStringList{u"storage"_s, u"v1"_s, u"object"_s} + segments);
    co_await send(url, "POST", std::move(data), contentType.toUtf8(), true, {}, false, std::move(cancel));
    co_return publicURL(bucket, path);
}

} // namespace tavorn
