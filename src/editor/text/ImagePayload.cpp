#include "editor/text/ImagePayload.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace tavorn {

std::optional<ImagePayload> ImagePayload::fromFile(const QString &path)
{
    const QFileInfo info(path);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    static const QStringList allowed{u"image/png"_qs, u"image/jpeg"_qs, u"image/gif"_qs, u"image/webp"_qs};
    QString mime;
    for (const QString &candidate : allowed) {
        if (type.inherits(candidate)) {
            mime = candidate;
            break;
        }
    }
    if (mime.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ImagePayload payload;
    payload.data = file.readAll();
    payload.contentType = mime;
    if (mime == u"image/jpeg")
        payload.fileExtension = u"jpg"_qs;
    else
        payload.fileExtension = type.preferredSuffix().isEmpty() ? info.suffix() : type.preferredSuffix();
    payload.name = info.completeBaseName();
    return payload;
}

std::optional<ImagePayload> ImagePayload::fromImage(const QImage &image, const QString &name)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return ImagePayload{bytes, u"png"_qs, u"image/png"_qs, name};
}

} // namespace tavorn
