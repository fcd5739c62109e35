/*
 * Converts a visit mark to JSON and back, with the page ids as the keys of an object and the date
 * as a number of seconds.
 */
#include "home/VisitMark.h"

#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn {

VisitMark VisitMark::fromJson(const QJsonObject &object)
{
    VisitMark mark;
    mark.date = ReferenceDate::fromSeconds(Json::required<double>(object, u"date"_s));
    const QJsonObject statuses = Json::required<QJsonObject>(object, u"statuses"_s);
    for (auto it = statuses.constBegin(); it != statuses.constEnd(); ++it) {
        const std::optional<QUuid> id = Uuid::parse(it.key());
        // One bad id or non-text status rejects the whole mark: a page silently left out would
        // later look as if it had not existed at the visit.
        if (!id || !it.value().isString())
            throw Json::DecodeError(u"statuses"_s);
        mark.statuses.insert(*id, it.value().toString());
    }
    return mark;
}

QJsonObject VisitMark::toJson() const
{
    QJsonObject map;
    for (auto it = statuses.constBegin(); it != statuses.constEnd(); ++it)
        map.insert(Uuid::upper(it.key()), it.value());
    return QJsonObject{{u"date"_s, ReferenceDate::toSeconds(date)}, {u"statuses"_s, map}};
}

} // namespace tavorn
