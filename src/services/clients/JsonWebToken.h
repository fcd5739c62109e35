#pragma once

#include <QByteArray>
#include <QJsonObject>

// The pieces of a signed JSON Web Token (JWS compact form) the App Store
// Connect and Google Play clients make.
namespace tavorn::JsonWebToken {

// Base64 without padding, "-" and "_" for "+" and "/".
QByteArray base64URL(const QByteArray &bytes);

// base64URL(header JSON) + "." + base64URL(claims JSON), both compact.
QByteArray signingInput(const QJsonObject &header, const QJsonObject &claims);

} // namespace tavorn::JsonWebToken
