/*
 * Converts a kept page text to and from its stored JSON, using the same five keys in both
 * directions.
 */
#include "model/KeptVersion.h"

#include "model/RecordJson.h"
#include "platform/Dates.h"

using namespace Qt::StringLiterals;

namespace tavorn {

// The time is stored as a number of seconds, which toJson writes with the reverse ReferenceDate
// call; the two must change together.
KeptVersion KeptVersion::fromJson(const QJsonObject &object)
{
    using namespace Json;
    return KeptVersion{
        .id = required<QUuid>(object, u"id"_s),
        .pageID = required<QUuid>(object, u"pageID"_s),
        .title = required<QString>(object, u"title"_s),
        .content = required<QString>(object, u"content"_s),
        .keptAt = ReferenceDate::fromSeconds(required<double>(object, u"keptAt"_s)),
    };
}

QJsonObject KeptVersion::toJson() const
{
    return QJsonObject{
        {u"id"_s, RecordJson::uuid(id)}, {u"pageID"_s, RecordJson::uuid(pageID)},         {u"title"_s, title},
        {u"content"_s, content},         {u"keptAt"_s, ReferenceDate::toSeconds(keptAt)},
    };
}

} // namespace tavorn
