#include "backend/AccessToken.h"

#include "platform/Json.h"

namespace tavorn {

AccessToken AccessToken::fromJson(const QJsonObject &row)
{
    return AccessToken{Json::required<QUuid>(row, QStringLiteral("id")),
                       Json::required<QString>(row, QStringLiteral("name")),
                       Json::required<QString>(row, QStringLiteral("hint")),
                       Json::required<QString>(row, QStringLiteral("created_at")),
                       Json::optional<QString>(row, QStringLiteral("last_used_at")),
                       Json::required<bool>(row, QStringLiteral("can_write"))};
}

NewAccessToken NewAccessToken::fromJson(const QJsonObject &object)
{
    return NewAccessToken{Json::required<QUuid>(object, QStringLiteral("id")),
                          Json::required<QString>(object, QStringLiteral("token"))};
}

} // namespace tavorn
