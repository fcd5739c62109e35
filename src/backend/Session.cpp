/*
 * Converts a session between its stored JSON form and memory, and builds one from a token answer.
 * The two inputs use different key names and express expiry differently: storage holds a point in
 * time, the answer a duration. A decoding error leaves by exception, so no half-filled session is
 * returned.
 */
#include "backend/Session.h"

#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

Session Session::fromJson(const QJsonObject &object)
{
    Session session;
    session.accessToken = Json::required<QString>(object, u"accessToken"_s);
    session.refreshToken = Json::required<QString>(object, u"refreshToken"_s);
    session.expiresAt = ReferenceDate::fromSeconds(Json::required<double>(object, u"expiresAt"_s));
    session.userID = Json::required<QUuid>(object, u"userID"_s);
    session.email = Json::required<QString>(object, u"email"_s);
    return session;
}

QJsonObject Session::toJson() const
{
    return {
        {u"accessToken"_s, accessToken},
        {u"refreshToken"_s, refreshToken},
        {u"expiresAt"_s, ReferenceDate::toSeconds(expiresAt)},
        {u"userID"_s, Uuid::upper(userID)},
        {u"email"_s, email},
    };
}

Session Session::fromTokenResponse(const QByteArray &body, const QDateTime &now)
{
    const QJsonObject object = Json::parseObject(body);
    const double expiresIn = Json::required<double>(object, u"expires_in"_s);
    // Rounding an infinite or NaN value to an integer has no defined result.
    if (!std::isfinite(expiresIn))
        throw Json::DecodeError(u"«expires_in» debería ser un número finito"_s);
    const QJsonObject user = Json::required<QJsonObject>(object, u"user"_s);

    Session session;
    session.accessToken = Json::required<QString>(object, u"access_token"_s);
    session.refreshToken = Json::required<QString>(object, u"refresh_token"_s);
    // Turns the duration into a moment, so `now` should be close to when the answer came: 3600
    // adds 3,600,000 ms, and fractions of a second are kept to the millisecond.
    session.expiresAt = now.addMSecs(qint64(std::llround(expiresIn * 1000.0)));
    session.userID = Json::required<QUuid>(user, u"id"_s);
    session.email = Json::valueOr<QString>(user, u"email"_s, QString());
    return session;
}

} // namespace tavorn
