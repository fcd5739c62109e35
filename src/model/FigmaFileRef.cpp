/*
 * Converts a linked Figma file to and from a JSON object with two keys, both required when
 * reading, with no default for either.
 */
#include "model/FigmaFileRef.h"

#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

FigmaFileRef FigmaFileRef::fromJson(const QJsonObject &object)
{
    return FigmaFileRef{
        .key = Json::required<QString>(object, u"key"_s),
        .name = Json::required<QString>(object, u"name"_s),
    };
}

QJsonObject FigmaFileRef::toJson() const
{
    return QJsonObject{{u"key"_s, key}, {u"name"_s, name}};
}

} // namespace tavorn
