/*
 * Maps a picture to one of four formats by three independent routes: its leading bytes, a file
 * extension or a content type. Each route returns nothing for what it does not recognise, so
 * callers must handle an empty result; contentType() goes the other way and has an answer for each
 * of the four values.
 */
#include "backend/ImageType.h"

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<ImageType> ImageType::sniff(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return png;
    if (bytes.startsWith("\xff\xd8\xff"))
        return jpeg;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return gif;
    // RIFF is a container that other media use too, so its tag alone proves nothing: bytes 0-3
    // hold "RIFF", 4-7 a length that is not checked, 8-11 "WEBP". Hence the minimum of 12.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return webp;
    return std::nullopt;
}

std::optional<ImageType> ImageType::fromExtension(const QString &extension)
{
    const QString lower = extension.toLower();
    if (lower == u"png")
        return png;
    if (lower == u"jpg" || lower == u"jpeg")
        return jpeg;
    if (lower == u"gif")
        return gif;
    if (lower == u"webp")
        return webp;
    return std::nullopt;
}

std::optional<ImageType> ImageType::fromContentType(const QString &contentType)
{
    const QString lower = contentType.trimmed().toLower();
    if (lower == u"image/png")
        return png;
    if (lower == u"image/jpeg" || lower == u"image/jpg")
        return jpeg;
    if (lower == u"image/gif")
        return gif;
    if (lower == u"image/webp")
        return webp;
    return std::nullopt;
}

QString ImageType::contentType() const
{
    switch (m_value) {
    case png:
        return u"image/png"_s;
    case jpeg:
        return u"image/jpeg"_s;
    case gif:
        return u"image/gif"_s;
    case webp:
        break;
    }
    return u"image/webp"_s;
}

} // namespace tavorn
