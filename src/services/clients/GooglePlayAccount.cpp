/*
 * Turns a service account into the JSON form it is stored in and back, with the same three member
 * names both ways, so that fromJson reads what toJson wrote.
 */
#include "services/clients/GooglePlayAccount.h"

#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

GooglePlayAccount GooglePlayAccount::fromJson(const QJsonObject &object)
{
    return {Json::required<QString>(object, u"client_email"_s), Json::required<QString>(object, u"private_key"_s),
            Json::optional<QString>(object, u"token_uri"_s)};
}

QJsonObject GooglePlayAccount::toJson() const
{
    QJsonObject object{{u"client_email"_s, clientEmail}, {u"private_key"_s, privateKey}};
    Json::insertIfPresent(object, u"token_uri"_s, tokenURI);
    return object;
}

} // namespace tavorn
