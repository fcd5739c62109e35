#include "backend/Session.h"

#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <cmath>

namespace tavorn {

Session Session::fromJson(const QJsonObject &object)
{
    Session session;
    session.accessToken = Json::required<QString>(object, u"accessToken"_qs);
    session.refreshToken = Json::required<QString>(object, u"refreshToken"_qs);
    session.expiresAt = ReferenceDate::fromSeconds(Json::required<double>(object, u"expiresAt"_qs));
    session.userID = Json::required<QUuid>(object, u"userID"_qs);
    session.email = Json::required<QString>(object, u"email"_qs);
    return session;
}

QJsonObject Session::toJson() const
{
    return {
        {u"accessToken"_qs, accessToken},
        {u"refreshToken"_qs, refreshToken},
        {u"expiresAt"_qs, ReferenceDate::toSeconds(expiresAt)},
        {u"userID"_qs, Uuid::upper(userID)},
        {u"email"_qs, email},
    };
}

Session Session::fromTokenResponse(const QByteArray &body, const QDateTime &now)
{
    const QJsonObject object = Json::parseObject(body);
    const double expiresIn = Json::required<double>(object, u"expires_in"_qs);
    if (!std::isfinite(expiresIn))
        throw Json::DecodeError(u"«expires_in» debería ser un número finito"_qs);
    const QJsonObject user = Json::required<QJsonObject>(object, u"user"_qs);

    Session session;
    session.accessToken = Json::required<QString>(object, u"access_token"_qs);
    session.refreshToken = Json::required<QString>(object, u"refresh_token"_qs);
    session.expiresAt = now.addMSecs(qint64(std::llround(expiresIn * 1000.0)));
    session.userID = Json::required<QUuid>(user, u"id"_qs);
    session.email = Json::valueOr<QString>(user, u"email"_qs, QString());
    return session;
}

} // namespace tavorn
