#pragma once

#include "services/clients/GooglePlayAccount.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace tavorn {

// The access tokens Google gave, one per service account and key: an entry
// is reused while more than 60 s of it remain. Keyed by the account's
// e-mail, a hash of its key and its token address, so a token another key
// earned never proves a key.
class GooglePlayTokenCache
{
public:
    struct Entry
    {
        QString token;
        QDateTime expires;
    };

    std::optional<QString> usable(const GooglePlayAccount &account, const QDateTime &now) const;
    void store(const GooglePlayAccount &account, Entry entry);
    // After Google Play refused the account's token.
    void forget(const GooglePlayAccount &account);

private:
    static QByteArray keyOf(const GooglePlayAccount &account);

    QHash<QByteArray, Entry> m_entries;
};

// The pieces of the service-account token: the assertion signed with the
// account's key (RS256) and the key's unwrapping. Pure functions.
namespace GooglePlayToken {

// The PKCS#1 RSAPrivateKey inside a PKCS#8 PrivateKeyInfo, or nothing.
std::optional<QByteArray> pkcs1FromPKCS8(const QByteArray &der);

// The RS256 signature of `data` under the PEM key text; throws the
// GooglePlayError sentences for a key that does not read or sign.
QByteArray sign(const QByteArray &data, const QString &pem);

// The signed JWT-bearer assertion for `audience` (the token address) at
// `now`: iss the account, the scope, iat now, exp an hour later.
QByteArray assertion(const GooglePlayAccount &account, const QString &audience, const QString &scope,
                     const QDateTime &now);

} // namespace GooglePlayToken

} // namespace tavorn
