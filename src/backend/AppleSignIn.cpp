/*
 * Supplies the checks and conversions around an Apple authorization: whether the entitlement
 * allows it, a nonce with its hash, and the token text taken from the finished credential.
 */
#include "backend/AppleSignIn.h"

#include "backend/SupabaseClient.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace tavorn::AppleSignIn {

std::optional<QJsonValue> entitlement(const QString &)
{
    // No value means that isAvailable() answers false here.
    return std::nullopt;
}

bool isAvailable()
{
    return isAvailable(entitlement(u"com.apple.developer.applesignin"_s));
}

bool isAvailable(const std::optional<QJsonValue> &entitlementValue)
{
    if (!entitlementValue || !entitlementValue->isArray())
        return false;
    const QJsonArray values = entitlementValue->toArray();
    if (values.isEmpty())
        return false;
    // One member that is not text rejects the whole list: ["Default", 1] gives false.
    for (const QJsonValue &value : values) {
        if (!value.isString())
            return false;
    }
    return true;
}

QString newNonce()
{
    return SupabaseClient::randomVerifier();
}

QString hashed(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> idToken(const Authorization &authorization)
{
    if (authorization.credential != Authorization::Credential::appleID || !authorization.identityToken)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. Decoding runs on conversion to QString, so hasError() must come after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString token = decoder.decode(*authorization.identityToken);
    if (decoder.hasError())
        return std::nullopt;
    return token;
}

} // namespace tavorn::AppleSignIn
