/*
 * Turns a file or an in-memory image into the bytes, type, suffix and name of an upload; an empty
 * result means an unsupported type or a failed read or encoding, while a file over the limit still
 * gives a payload.
 */
#include "editor/text/ImagePayload.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<ImagePayload> ImagePayload::fromFile(const QString &path)
{
    const QFileInfo info(path);
    // Goes by the file name alone; the contents are not examined.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    static const QStringList allowed{u"image/png"_s, u"image/jpeg"_s, u"image/gif"_s, u"image/webp"_s};
    QString mime;
    for (const QString &candidate : allowed) {
        // Subtypes are accepted too, and are reported under the listed type they inherit from.
        if (type.inherits(candidate)) {
            mime = candidate;
            break;
        }
    }
    if (mime.isEmpty() || !info.isFile())
        return std::nullopt;
    ImagePayload payload;
    // Checked before reading, so an oversized file is not loaded: its payload carries the flag and
    // no data.
    if (info.size() > largestUpload) {
        payload.tooLarge = true;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        payload.data = file.readAll();
    }
    payload.contentType = mime;
    if (mime == u"image/jpeg")
        payload.fileExtension = u"jpg"_s;
    else
        payload.fileExtension = type.preferredSuffix().isEmpty() ? info.suffix() : type.preferredSuffix();
    // Drops just the last suffix: "a.b.png" becomes "a.b".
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
    // The pixels are encoded afresh as PNG, whatever format they came from.
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return ImagePayload{bytes, u"png"_s, u"image/png"_s, name};
}

} // namespace tavorn
