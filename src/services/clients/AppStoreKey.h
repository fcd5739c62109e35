#pragma once

#include <QJsonObject>
#include <QString>

namespace tavorn {

// An App Store Connect API key: the team's Issuer ID, the key's Key ID and
// the whole text of its .p8 file (a PKCS#8 P-256 private key in PEM). Kept
// as its JSON in the keychain item "appstore".
struct AppStoreKey
{
    QString issuerID;
    QString keyID;
    QString privateKey;

    // All three members are required strings; others are ignored.
    [[nodiscard]] static AppStoreKey fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const AppStoreKey &, const AppStoreKey &) = default;
};

} // namespace tavorn
