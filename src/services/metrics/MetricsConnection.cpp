/*
 * Keeps the link between a product and a metrics service as a small JSON object in the settings,
 * one entry per service and product. load finds the entry through key and reads it with fromJson,
 * and target goes through load, so an entry that cannot be read in full has no label either.
 */
#include "services/metrics/MetricsConnection.h"

#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn {

// MetricsSection watches the settings for keys that start with "metrics.", so a change of this
// prefix has to be made there too.
QString MetricsConnection::key(Service service, const QUuid &productID)
{
    return u"metrics."_s + service.rawValue() + u'.' + Uuid::upper(productID);
}

std::optional<MetricsConnection> MetricsConnection::load(const UserDefaults &defaults, Service service,
                                                         const QUuid &productID)
{
    const QVariant stored = defaults.value(key(service, productID));
    if (!stored.isValid())
        return std::nullopt;
    // Written as the JSON text's bytes; a text holding the same JSON reads too.
    try {
        return fromJson(Json::parseObject(stored.toByteArray()));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

std::optional<QString> MetricsConnection::target(const UserDefaults &defaults, Service service, const QUuid &productID)
{
    if (const std::optional<MetricsConnection> connection = load(defaults, service, productID))
        return connection->label;
    return std::nullopt;
}

MetricsConnection MetricsConnection::fromJson(const QJsonObject &object)
{
    return {Json::required<QString>(object, u"label"_s), Json::required<QString>(object, u"projectID"_s),
            Json::required<QString>(object, u"host"_s)};
}

// The member names must stay those that fromJson requires, or stored links stop loading.
QJsonObject MetricsConnection::toJson() const
{
    return {{u"label"_s, label}, {u"projectID"_s, projectID}, {u"host"_s, host}};
}

} // namespace tavorn
