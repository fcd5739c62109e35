#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavorn {

// The picture formats the page-images bucket takes, told by their leading
// bytes rather than by the name or content type a caller claims.
class ImageType
{
public:
    enum Value { png, jpeg, gif, webp };

    ImageType(Value value) : m_value(value) { }
    operator Value() const { return m_value; }

    [[nodiscard]] static std::optional<ImageType> sniff(const QByteArray &bytes);
    // "png", "jpg" or "jpeg", "gif", "webp" in any letter case.
    [[nodiscard]] static std::optional<ImageType> fromExtension(const QString &extension);
    [[nodiscard]] static std::optional<ImageType> fromContentType(const QString &contentType);

    QString contentType() const;

private:
    Value m_value;
};

} // namespace tavorn
