#pragma once

#include "model/Service.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class UserDefaults;

// A metrics service linked to a product on this machine only: what the link
// is shown as, and the project and address its reads need. It is stored in
// the settings under key(service, product); the API key is the keychain item
// of the same name.
struct MetricsConnection
{
    QString label;
    QString projectID;
    QString host;

    bool operator==(const MetricsConnection &) const = default;

    // "metrics.<service>.<PRODUCT>", the product id in upper case.
    static QString key(Service service, const QUuid &productID);
    // Nothing when the settings hold nothing under the key, or something
    // that is not an object with the three texts.
    static std::optional<MetricsConnection> load(const UserDefaults &defaults, Service service, const QUuid &productID);
    // The label of the stored connection.
    static std::optional<QString> target(const UserDefaults &defaults, Service service, const QUuid &productID);

    // All three members are required.
    [[nodiscard]] static MetricsConnection fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace tavorn
