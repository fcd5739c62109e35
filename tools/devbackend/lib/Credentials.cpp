/*
 * Draws random secrets, and hashes and compares them for the rest of the backend. Tokens and salts
 * both come from one random source, which throws rather than hand out weak bytes. A password hash
 * carries its own salt and iteration count as text, so verification derives the key again from the
 * stored string alone.
 */
#include "Credentials.h"

#include <QCryptographicHash>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend::Credentials {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The buffer starts uninitialized, so a failed draw must throw: its contents would not be
    // random.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("no secure random bytes");
    return bytes;
}

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomToken(int bytes)
{
    return base64Url(randomBytes(bytes));
}

QString randomDigits(int count)
{
    QString digits;
    while (digits.size() < count) {
        const auto byte = static_cast<unsigned char>(randomBytes(1).at(0));
        // Bytes 250 to 255 are drawn again. A byte of 137 gives the digit 7, while 253 adds
        // nothing and the loop goes on.
        if (byte < 250) // 250 is a multiple of 10: no digit is favoured
            digits.append(QChar(u'0' + byte % 10));
    }
    return digits;
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString pkceChallenge(const QString &verifier)
{
    // The raw 32-byte digest is encoded, not its hex text, which gives 43 characters.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

namespace {

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

} // namespace

QString hashPassword(const QString &password, int iterations)
{
    const QByteArray salt = randomBytes(16);
    return u"pbkdf2-sha256$%1$%2$%3"_s.arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(pbkdf2(password.toUtf8(), salt, iterations).toBase64()));
}

bool verifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A count below 1 cannot have come from a real derivation, so such a text verifies nothing.
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    // The count comes from the stored text, so passwords hashed with another count still verify. A
    // stored hash that does not decode to 32 bytes fails on its size.
    return sameSecret(pbkdf2(password.toUtf8(), salt, iterations), expected);
}

bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must match first.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace tavorn::devbackend::Credentials
