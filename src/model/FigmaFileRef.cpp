#include "model/FigmaFileRef.h"

#include "platform/Json.h"

namespace tavorn {

FigmaFileRef FigmaFileRef::fromJson(const QJsonObject &object)
{
    return FigmaFileRef{
        .key = Json::required<QString>(object, QStringLiteral("key")),
        .name = Json::required<QString>(object, QStringLiteral("name")),
    };
}

QJsonObject FigmaFileRef::toJson() const
{
    return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("name"), name}};
}

} // namespace tavorn
