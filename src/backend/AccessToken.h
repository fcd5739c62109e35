#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// One access token of the backend's MCP endpoint, as listed from
// `access_tokens`. Read only; the secret itself is never listed.
struct AccessToken
{
    QUuid id;
    QString name;
    QString hint; // stored by the backend, not interpreted here
    QString createdAt;
    std::optional<QString> lastUsedAt;
    bool canWrite = false;

    bool operator==(const AccessToken &) const = default;

    static constexpr QLatin1String columns{"id,name,hint,created_at,last_used_at,can_write"};
    // Every key but "last_used_at" required; throws Json::DecodeError.
    [[nodiscard]] static AccessToken fromJson(const QJsonObject &row);
};

// The answer of `create_access_token`: the new row's id and the token's
// secret text, which goes to the AI tool.
struct NewAccessToken
{
    QUuid id;
    QString token;

    bool operator==(const NewAccessToken &) const = default;

    [[nodiscard]] static NewAccessToken fromJson(const QJsonObject &object);
};

} // namespace tavorn
