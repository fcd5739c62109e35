#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace tavorn {

// The signed-in session, kept in the keychain item "session".
struct Session
{
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;
    QUuid userID;
    QString email;

    bool operator==(const Session &) const = default;

    // The stored form: exactly "accessToken", "refreshToken", "expiresAt"
    // (seconds since 2001), "userID" (upper case) and "email", all required
    // when read back. fromJson throws Json::DecodeError.
    [[nodiscard]] static Session fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // A token answer of the auth service ("access_token", "refresh_token",
    // "expires_in" seconds, "user"."id", optional "user"."email"), read at
    // `now`. Throws Json::DecodeError on a missing or mistyped key.
    [[nodiscard]] static Session fromTokenResponse(const QByteArray &body, const QDateTime &now);
};

} // namespace tavorn
