/*
 * Checks a compact token in order: shape, encoding, JSON, algorithm, signature. Times and other
 * claims are left to the caller.
 */
#include "SignedToken.h"

#include "platform/Signing.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

std::optional<QByteArray> base64URL(const QByteArray &part)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        part, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    // The decoder can accept correct padding, so '=' is refused by hand. "-_8" decodes to the
    // bytes FB FF, while "-_8=" and "+/8=" are refused.
    if (!decoded || part.contains('=') || part.contains('+') || part.contains('/'))
        return std::nullopt;
    return *decoded;
}

std::optional<QJsonObject> objectOf(const QByteArray &part)
{
    const auto bytes = base64URL(part);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    // Invalid JSON gives a null document and fails here too, like an array or a number.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

std::optional<SignedToken> SignedToken::verify(const QByteArray &token, const QByteArray &publicPem, QString *reason)
{
    // The reason is written only on refusal, and success leaves the caller's string untouched.
    const auto refuse = [reason](const QString &why) -> std::optional<SignedToken> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return refuse(u"not three parts"_s);
    const auto header = objectOf(parts.at(0));
    const auto claims = objectOf(parts.at(1));
    const auto signature = base64URL(parts.at(2));
    if (!header || !claims || !signature)
        return refuse(u"unreadable part"_s);
    // The signature covers the encoded text as received. Encoding the parsed JSON again could
    // change its order or spacing and break the check.
    const QByteArray input = parts.at(0) + '.' + parts.at(1);
    const QString algorithm = header->value(u"alg"_s).toString();
    bool valid = false;
    if (algorithm == u"ES256"_s)
        valid = Signing::verifyES256(publicPem, input, *signature);
    else if (algorithm == u"RS256"_s)
        valid = Signing::verifyRS256(publicPem, input, *signature);
    else
        return refuse(u"algorithm"_s);
    if (!valid)
        return refuse(u"signature"_s);
    return SignedToken{*header, *claims};
}

} // namespace tavorn::servicestubs
