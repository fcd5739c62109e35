/*
 * Builds the token values from the backend's JSON rows and answers; a required key that cannot be
 * read ends the conversion with an exception, so no half-filled value is returned.
 */
#include "backend/AccessToken.h"

#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

AccessToken AccessToken::fromJson(const QJsonObject &row)
{
    // The fields are filled by position, so this order must match the struct's: swapping two of
    // the texts would still compile.
    return AccessToken{Json::required<QUuid>(row, u"id"_s),
                       Json::required<QString>(row, u"name"_s),
                       Json::required<QString>(row, u"hint"_s),
                       Json::required<QString>(row, u"created_at"_s),
                       Json::optional<QString>(row, u"last_used_at"_s),
                       Json::required<bool>(row, u"can_write"_s)};
}

NewAccessToken NewAccessToken::fromJson(const QJsonObject &object)
{
    return NewAccessToken{Json::required<QUuid>(object, u"id"_s), Json::required<QString>(object, u"token"_s)};
}

} // namespace tavorn
