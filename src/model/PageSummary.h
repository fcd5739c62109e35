#pragma once

#include "model/PageKind.h"
#include "model/PageStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// A page without its text, for lists, trees, search and prompts.
struct PageSummary
{
    QUuid id;
    QUuid productID;
    std::optional<QUuid> parentID;
    QString title;
    QString slug;
    PageKind kind;
    PageStatus status;
    bool isPublic = false;
    double position = 0;
    QDateTime editedAt;
    std::optional<int> number;
    std::optional<QString> area;
    QList<QUuid> related;
    std::optional<QString> writtenBy;

    bool operator==(const PageSummary &) const = default;

    // "S-7": the kind's prefix and the number; nothing without a number.
    std::optional<QString> code() const;
};

} // namespace tavorn
