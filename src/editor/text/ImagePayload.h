#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// An image on its way to the page's upload: pasted, dropped or chosen.
struct ImagePayload
{
    QByteArray data;
    QString fileExtension; // "jpg" for JPEG, "png" for re-encoded images
    QString contentType; // such as "image/png"
    QString name; // the file name without its extension, or the given name
    bool tooLarge = false; // a file over the upload cap: its bytes were not read

    // The most an image may weigh to be uploaded.
    static constexpr qsizetype largestUpload = 5 * 1024 * 1024;

    bool operator==(const ImagePayload &) const = default;

    // A PNG, JPEG, GIF or WebP file, typed by its extension; none for any
    // other type or an unreadable file. A file over the cap is not read.
    static std::optional<ImagePayload> fromFile(const QString &path);
    // An in-memory image re-encoded as PNG.
    static std::optional<ImagePayload> fromImage(const QImage &image, const QString &name = u"imagen"_s);
};

} // namespace tavorn
