#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tavorn::servicestubs {

// A JSON Web Token as the services check it: three base64url parts, the
// header and claims JSON objects, the signature checked against a PEM
// public key with the header's algorithm (ES256 or RS256 only).
struct SignedToken
{
    QJsonObject header;
    QJsonObject claims;

    // The token when it reads and its signature holds under `publicPem`;
    // otherwise why not, in the reason.
    static std::optional<SignedToken> verify(const QByteArray &token, const QByteArray &publicPem,
                                             QString *reason = nullptr);
};

} // namespace tavorn::servicestubs
