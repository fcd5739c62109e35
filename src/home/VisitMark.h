#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace tavorn {

// What the user had in front of them when a product's visit was marked: the
// moment, and each page's status raw value at that moment.
struct VisitMark
{
    QDateTime date;
    QHash<QUuid, QString> statuses;

    // {"date": seconds since 2001, "statuses": {"<UUID>": "<raw status>"}};
    // both keys required. Throws Json::DecodeError.
    [[nodiscard]] static VisitMark fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const VisitMark &, const VisitMark &) = default;
};

} // namespace tavorn
