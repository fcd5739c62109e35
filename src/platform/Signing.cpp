/*
 * Signs and verifies data with OpenSSL keys parsed anew on each call. Both algorithms share
 * signDigest() and verifyDigest(), which hash with SHA-256 and let the key's type choose the
 * scheme. OpenSSL reads and writes ECDSA signatures as DER, so es256() unpacks that into
 * fixed-width r and s, and verifyES256() packs them again before checking. Signing reports failure
 * by throwing SigningError, verifying by returning false.
 */
#include "platform/Signing.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tavorn::Signing {

namespace {

// Bytes in one P-256 number: 256 bits / 8. Both the width of r and s and the offset of s in the
// raw form.
constexpr int p256Size = 32;

// One overload per OpenSSL type, so a single deleter serves every Owned<T>. unique_ptr doesn't
// call it for null, so failed calls can be wrapped directly.
struct Free
{
    void operator()(BIO *bio) const { BIO_free(bio); }
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    void operator()(ECDSA_SIG *signature) const { ECDSA_SIG_free(signature); }
    void operator()(BIGNUM *number) const { BN_free(number); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

// The BIO reads `bytes` in place without copying: the array must outlive it and stay unchanged.
Owned<BIO> memory(const QByteArray &bytes)
{
    return Owned<BIO>(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// Takes null, so callers can pass a failed parse straight in. "EC" alone covers other curves too,
// hence the check of the group, which goes by two names.
bool isP256(EVP_PKEY *key)
{
    if (!key || !EVP_PKEY_is_a(key, "EC"))
        return false;
    char group[64] = {};
    size_t length = 0;
    return EVP_PKEY_get_group_name(key, group, sizeof group, &length) == 1
        && (qstrcmp(group, "prime256v1") == 0 || qstrcmp(group, "P-256") == 0);
}

// Takes the whole data, not a digest. The first EVP_DigestSign, with no output buffer, only gives
// the largest possible length; the second signs.
QByteArray signDigest(EVP_PKEY *key, const QByteArray &data)
{
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(data.constData()),
                          size_t(data.size()))
            != 1)
        throw SigningError(SigningError::Kind::signingFailed, u"no se ha podido firmar"_s);
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
        != 1)
        throw SigningError(SigningError::Kind::signingFailed, u"no se ha podido firmar"_s);
    // An ECDSA signature in DER varies in length: for P-256 the buffer has 72 bytes and the
    // signature may fill 70 or 71. An RSA one fills it, 256 bytes for a 2048-bit key.
    signature.truncate(qsizetype(length));
    return signature;
}

bool verifyDigest(EVP_PKEY *key, const QByteArray &data, const QByteArray &signature)
{
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    // Only 1 means a match. A wrong signature gives 0 and other errors may be negative, so the
    // result can't be taken as a plain boolean.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
        == 1;
}

Owned<EVP_PKEY> publicKey(const QByteArray &pem)
{
    const Owned<BIO> bio = memory(pem);
    return Owned<EVP_PKEY>(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

} // namespace

QByteArray es256(const QByteArray &pem, const QByteArray &data)
{
    const Owned<BIO> bio = memory(pem);
    // No pass phrase callback: an encrypted key is no key here.
    Owned<EVP_PKEY> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char *>("")) : nullptr);
    if (!isP256(key.get()))
        throw SigningError(SigningError::Kind::unreadableKey, u"no es una clave P-256"_s);
    const QByteArray der = signDigest(key.get(), data);
    // d2i functions move the pointer they are given past what they read, so they get a cursor of
    // their own.
    const unsigned char *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    Owned<ECDSA_SIG> signature(d2i_ECDSA_SIG(nullptr, &cursor, long(der.size())));
    if (!signature)
        throw SigningError(SigningError::Kind::signingFailed, u"firma ilegible"_s);
    QByteArray raw(2 * p256Size, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(raw.data());
    // Pads with zeros on the left: an r of 31 bytes is written as 00 and then its bytes, which
    // keeps s at offset 32. The numbers still belong to `signature`.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, p256Size) != p256Size
        || BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out + p256Size, p256Size) != p256Size)
        throw SigningError(SigningError::Kind::signingFailed, u"firma ilegible"_s);
    return raw;
}

QByteArray rs256(const QByteArray &pkcs1Der, const QByteArray &data)
{
    const unsigned char *cursor = reinterpret_cast<const unsigned char *>(pkcs1Der.constData());
    Owned<EVP_PKEY> key(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &cursor, long(pkcs1Der.size())));
    if (!key)
        throw SigningError(SigningError::Kind::unreadableKey, u"no es una clave RSA"_s);
    return signDigest(key.get(), data);
}

bool verifyES256(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature)
{
    const Owned<EVP_PKEY> key = publicKey(publicPem);
    // The size is checked before anything is read, since the two halves are taken from fixed
    // offsets: r from bytes 0 to 31, s from 32 to 63.
    if (!isP256(key.get()) || signature.size() != 2 * p256Size)
        return false;
    const auto *raw = reinterpret_cast<const unsigned char *>(signature.constData());
    Owned<ECDSA_SIG> parsed(ECDSA_SIG_new());
    BIGNUM *r = BN_bin2bn(raw, p256Size, nullptr);
    BIGNUM *s = BN_bin2bn(raw + p256Size, p256Size, nullptr);
    // set0 hands r and s over to `parsed` only when it succeeds. Until then they are freed here,
    // and BN_free accepts null.
    if (!parsed || !r || !s || ECDSA_SIG_set0(parsed.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return false;
    }
    // With a null pointer i2d allocates the buffer itself; it is copied into a QByteArray and
    // released with OPENSSL_free.
    unsigned char *der = nullptr;
    const int length = i2d_ECDSA_SIG(parsed.get(), &der);
    if (length <= 0)
        return false;
    const QByteArray derSignature(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return verifyDigest(key.get(), data, derSignature);
}

bool verifyRS256(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature)
{
    const Owned<EVP_PKEY> key = publicKey(publicPem);
    // verifyDigest() follows the key's type, so without the RSA check an EC key with a DER
    // signature could pass as RS256.
    return key && EVP_PKEY_is_a(key.get(), "RSA") && verifyDigest(key.get(), data, signature);
}

} // namespace tavorn::Signing
