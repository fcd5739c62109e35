#include "model/PageVersion.h"

#include "model/ServerDate.h"
#include "platform/Json.h"

namespace tavorn {

PageVersion PageVersion::fromJson(const QJsonObject &row)
{
    using namespace Json;
    return PageVersion{
        .id = required<QUuid>(row, QStringLiteral("id")),
        .title = required<QString>(row, QStringLiteral("title")),
        .content = required<QString>(row, QStringLiteral("content")),
        .createdAt = required<QString>(row, QStringLiteral("created_at")),
    };
}

std::optional<QDateTime> PageVersion::date() const
{
    return ServerDate::parse(createdAt);
}

} // namespace tavorn
