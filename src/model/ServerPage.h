#pragma once

#include "model/PageKind.h"
#include "model/PageStatus.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// A row of the backend table `pages` as read. Unlike the local file, a row
// must carry its kind and status.
struct ServerPage
{
    QUuid id;
    QUuid productID;
    std::optional<QUuid> parentID;
    QString title;
    QString slug;
    // Absent when the row was read without its text.
    std::optional<QString> content;
    PageKind kind;
    PageStatus status;
    bool isPublic = false;
    double position = 0;
    // A backend timestamp, as sent (see ServerDate).
    QString editedAt;
    std::optional<int> number;
    std::optional<QString> area;
    std::optional<QList<QUuid>> related;
    std::optional<QString> writtenBy;

    bool operator==(const ServerPage &) const = default;

    // Reads the row's snake_case columns; throws Json::DecodeError.
    [[nodiscard]] static ServerPage fromJson(const QJsonObject &row);
};

} // namespace tavorn
