/*
 * Reads a stored page version and keeps its timestamp as text until date() is asked for.
 */
#include "model/PageVersion.h"

#include "model/ServerDate.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

PageVersion PageVersion::fromJson(const QJsonObject &row)
{
    using namespace Json;
    return PageVersion{
        .id = required<QUuid>(row, u"id"_s),
        .title = required<QString>(row, u"title"_s),
        .content = required<QString>(row, u"content"_s),
        .createdAt = required<QString>(row, u"created_at"_s),
    };
}

std::optional<QDateTime> PageVersion::date() const
{
    // Parsed on each call, so a malformed timestamp gives nothing here and does not stop
    // fromJson().
    return ServerDate::parse(createdAt);
}

} // namespace tavorn
