/*
 * Makes the signed assertion that is exchanged for an access token, and remembers the tokens
 * received. assertion builds the claims and calls sign, which strips the PEM text to its DER
 * bytes, has pkcs1FromPKCS8 take out the inner RSA key and signs with that. A key that cannot be
 * read or used surfaces as a GooglePlayError.
 */
#include "services/clients/GooglePlayToken.h"

#include "platform/Signing.h"
#include "services/clients/GooglePlayClient.h"
#include "services/clients/JsonWebToken.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr qint64 reuseMargin = 60;
constexpr qint64 assertionLifetime = 3600;

// One DER element at the cursor: its tag and the range of its body; the
// cursor is left at the body's start. All lengths are size_t and checked
// against what is left before use.
struct Element
{
    unsigned char tag = 0;
    size_t start = 0;
    size_t length = 0;
};

// Reads the tag and length and checks that the body fits in what is left; otherwise gives nothing.
std::optional<Element> element(const QByteArray &der, size_t &cursor)
{
    const size_t size = size_t(der.size());
    // The first test protects the second: with unsigned sizes, size - cursor would wrap round if
    // the cursor were past the end.
    if (cursor > size || size - cursor < 2)
        return std::nullopt;
    const auto byte = [&der](size_t at) { return static_cast<unsigned char>(der[qsizetype(at)]); };
    Element found;
    found.tag = byte(cursor);
    const unsigned char first = byte(cursor + 1);
    cursor += 2;
    // With the high bit set, the low seven bits count the length bytes that follow, highest first:
    // 82 04 BE means two bytes and a length of 1214. More than four are refused, so the shifts
    // below cannot overflow.
    if (first & 0x80) {
        const size_t count = first & 0x7F;
        if (count > 4 || size - cursor < count)
            return std::nullopt;
        size_t length = 0;
        for (size_t i = 0; i < count; ++i)
            length = (length << 8) | byte(cursor + i);
        cursor += count;
        found.length = length;
    } else {
        found.length = first;
    }
    // Compared with the remainder instead of adding to the cursor, as a sum could overflow.
    if (found.length > size - cursor)
        return std::nullopt;
    found.start = cursor;
    return found;
}

} // namespace

std::optional<QString> GooglePlayTokenCache::usable(const GooglePlayAccount &account, const QDateTime &now) const
{
    const auto entry = m_entries.constFind(keyOf(account));
    // An entry with exactly 60 s left already counts as expired, so a token is not handed out just
    // before it ends.
    if (entry == m_entries.cend() || entry->expires <= now.addSecs(reuseMargin))
        return std::nullopt;
    return entry->token;
}

void GooglePlayTokenCache::store(const GooglePlayAccount &account, Entry entry)
{
    m_entries.insert(keyOf(account), std::move(entry));
}

void GooglePlayTokenCache::forget(const GooglePlayAccount &account)
{
    m_entries.remove(keyOf(account));
}

// Only a hash of the private key goes into the entry's name, not the key itself. A missing token
// address hashes like an empty one.
QByteArray GooglePlayTokenCache::keyOf(const GooglePlayAccount &account)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(account.privateKey.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(account.tokenURI.value_or(QString()).toUtf8());
    return account.clientEmail.toUtf8() + '\n' + hash.result().toHex();
}

namespace GooglePlayToken {

std::optional<QByteArray> pkcs1FromPKCS8(const QByteArray &der)
{
    size_t cursor = 0;
    const auto info = element(der, cursor); // PrivateKeyInfo: entered
    if (!info || info->tag != 0x30)
        return std::nullopt;
    const auto version = element(der, cursor);
    if (!version || version->tag != 0x02)
        return std::nullopt;
    // element stops at the start of a body. The outer sequence is entered that way, but the
    // version and the algorithm must be stepped over to reach the next element.
    cursor = version->start + version->length;
    const auto algorithm = element(der, cursor);
    if (!algorithm || algorithm->tag != 0x30)
        return std::nullopt;
    cursor = algorithm->start + algorithm->length;
    const auto key = element(der, cursor);
    if (!key || key->tag != 0x04)
        return std::nullopt;
    return der.mid(qsizetype(key->start), qsizetype(key->length));
}

QByteArray sign(const QByteArray &data, const QString &pem)
{
    QByteArray body;
    // The BEGIN and END lines are dropped and the rest is joined, because the strict decoding
    // below fails on a line break instead of skipping it.
    for (const QString &line : pem.split(u'\n')) {
        if (!line.startsWith(u"-----"_s))
            body += line.toUtf8();
    }
    const auto der = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> pkcs1 = der ? pkcs1FromPKCS8(*der) : std::nullopt;
    if (!pkcs1)
        throw GooglePlayError(u"La clave del archivo JSON no es válida."_s);
    try {
        return Signing::rs256(*pkcs1, data);
    } catch (const Signing::SigningError &) {
        throw GooglePlayError(u"No he podido usar la clave del archivo JSON."_s);
    }
}

QByteArray assertion(const GooglePlayAccount &account, const QString &audience, const QString &scope,
                     const QDateTime &now)
{
    const qint64 issued = now.toSecsSinceEpoch();
    const QJsonObject header{{u"alg"_s, u"RS256"_s}, {u"typ"_s, u"JWT"_s}};
    const QJsonObject claims{{u"iss"_s, account.clientEmail},
                             {u"scope"_s, scope},
                             {u"aud"_s, audience},
                             {u"iat"_s, issued},
                             {u"exp"_s, issued + assertionLifetime}};
    // Built once and used twice: the signature holds only for exactly these bytes, so the text
    // sent must be the text signed.
    const QByteArray input = JsonWebToken::signingInput(header, claims);
    return input + '.' + JsonWebToken::base64URL(sign(input, account.privateKey));
}

} // namespace GooglePlayToken

} // namespace tavorn
