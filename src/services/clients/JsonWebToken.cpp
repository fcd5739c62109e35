/*
 * Encodes the parts of a token: signingInput makes the text to sign, and the caller appends a dot
 * and the signature passed through base64URL.
 */
#include "services/clients/JsonWebToken.h"

#include <QJsonDocument>

namespace tavorn::JsonWebToken {

QByteArray base64URL(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray signingInput(const QJsonObject &header, const QJsonObject &claims)
{
    return base64URL(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + base64URL(QJsonDocument(claims).toJson(QJsonDocument::Compact));
}

} // namespace tavorn::JsonWebToken
