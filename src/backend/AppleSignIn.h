#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace tavorn {

// What Sign in with Apple needs around the platform's authorization. This
// desktop has no such entitlement, so isAvailable() is false and the sign-in
// screen offers no Apple button; the rest stays built so the flow can be
// driven with a stand-in authorization.
namespace AppleSignIn {

// The entitlement value the running application carries, if any. Linux
// applications carry none.
std::optional<QJsonValue> entitlement(const QString &name);

bool isAvailable();
// Available when the value of "com.apple.developer.applesignin" is a list of
// texts with at least one member.
bool isAvailable(const std::optional<QJsonValue> &entitlementValue);

// 32 random bytes, base64url without padding: 43 characters.
QString newNonce();

// Lower-case hexadecimal SHA-256 of the UTF-8 bytes: 64 characters.
QString hashed(const QString &text);

// A completed authorization as the platform hands it over.
struct Authorization
{
    enum class Credential { appleID, other };
    Credential credential = Credential::other;
    std::optional<QByteArray> identityToken;
};

// The identity token of an Apple ID credential, when its bytes are UTF-8.
std::optional<QString> idToken(const Authorization &authorization);

} // namespace AppleSignIn

} // namespace tavorn
