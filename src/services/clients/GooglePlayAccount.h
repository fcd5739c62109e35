#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tavorn {

// A Google Cloud service account, as its JSON key file gives it: the
// account's e-mail, its RSA private key (PKCS#8 PEM) and where its tokens
// are asked for. Kept re-encoded (these three members only) in the keychain
// item "googleplay".
struct GooglePlayAccount
{
    QString clientEmail;
    QString privateKey;
    std::optional<QString> tokenURI;

    // "client_email" and "private_key" required, "token_uri" optional;
    // every other member of a key file is ignored.
    [[nodiscard]] static GooglePlayAccount fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const GooglePlayAccount &, const GooglePlayAccount &) = default;
};

} // namespace tavorn
