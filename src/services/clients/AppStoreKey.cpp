/*
 * Converts an App Store Connect key to and from JSON; both directions use the same three member
 * names, so a stored key reads back equal.
 */
#include "services/clients/AppStoreKey.h"

#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

AppStoreKey AppStoreKey::fromJson(const QJsonObject &object)
{
    return {Json::required<QString>(object, u"issuerID"_s), Json::required<QString>(object, u"keyID"_s),
            Json::required<QString>(object, u"privateKey"_s)};
}

QJsonObject AppStoreKey::toJson() const
{
    return {{u"issuerID"_s, issuerID}, {u"keyID"_s, keyID}, {u"privateKey"_s, privateKey}};
}

} // namespace tavorn
