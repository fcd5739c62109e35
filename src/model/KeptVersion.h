#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace tavorn {

// A page's text kept on this computer to become one of its versions on the
// backend: what a restore replaced while it had not been sent yet. It stays
// in the local store until the backend holds it.
struct KeptVersion
{
    // Also the backend row's id, so sending it twice makes one version.
    QUuid id;
    QUuid pageID;
    QString title;
    QString content;
    QDateTime keptAt;

    bool operator==(const KeptVersion &) const = default;

    // Every key required; throws Json::DecodeError.
    [[nodiscard]] static KeptVersion fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace tavorn
