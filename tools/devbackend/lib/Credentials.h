#pragma once

#include <QByteArray>
#include <QString>

// Secrets of the local backend: random tokens, hashes of what is stored and
// the PKCE challenge. Everything random comes from OpenSSL's RAND_bytes.
namespace tavorn::devbackend::Credentials {

QByteArray randomBytes(int count);
// base64url without padding: 32 bytes give 43 characters.
QString randomToken(int bytes = 32);
QString base64Url(const QByteArray &bytes);
// Six decimal digits, uniformly drawn.
QString randomDigits(int count = 6);

QString sha256Hex(const QByteArray &bytes);
// base64url(SHA-256(verifier)), the "s256" challenge.
QString pkceChallenge(const QString &verifier);

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" with a fresh 16-byte salt.
QString hashPassword(const QString &password, int iterations = 120000);
bool verifyPassword(const QString &password, const QString &stored);

// Compares in time independent of where the texts differ.
bool sameSecret(const QByteArray &a, const QByteArray &b);

} // namespace tavorn::devbackend::Credentials
