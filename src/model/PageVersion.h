#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// An earlier state of a page kept by the backend: a row of `page_versions`.
struct PageVersion
{
    QUuid id;
    QString title;
    QString content;
    QString createdAt; // a backend timestamp, as sent

    bool operator==(const PageVersion &) const = default;

    // Every key required; throws Json::DecodeError.
    [[nodiscard]] static PageVersion fromJson(const QJsonObject &row);

    // The instant of createdAt; nothing when it does not parse.
    std::optional<QDateTime> date() const;
};

} // namespace tavorn
