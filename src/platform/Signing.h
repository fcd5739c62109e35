#pragma once

#include "platform/Error.h"

#include <QByteArray>

// The signatures of the services' signed tokens, with OpenSSL 3: ECDSA on
// P-256 over SHA-256 in the raw 64-byte form JWS ES256 uses, and RSASSA
// PKCS#1 v1.5 with SHA-256 (RS256). Keys are read for each signature and
// freed at once.
namespace tavorn::Signing {

class SigningError : public Error
{
public:
    enum class Kind {
        // The key text or bytes are not a key of the asked kind.
        unreadableKey,
        // The key was read but the signature could not be made.
        signingFailed,
    };
    SigningError(Kind kind, QString detail) : Error(std::move(detail)), m_kind(kind) { }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// `data` signed with the P-256 private key of a PEM text (PKCS#8 or SEC 1):
// r and s, 32 bytes each.
QByteArray es256(const QByteArray &pem, const QByteArray &data);

// `data` signed with an RSA private key given as PKCS#1 RSAPrivateKey DER.
QByteArray rs256(const QByteArray &pkcs1Der, const QByteArray &data);

// For the services' stand-ins: whether `signature` (raw r and s for ES256,
// PKCS#1 v1.5 for RS256) signs `data` under a PEM public key.
bool verifyES256(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature);
bool verifyRS256(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature);

} // namespace tavorn::Signing
