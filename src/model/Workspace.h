#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace tavorn {

// A row of the backend table `workspaces`. `plan` is carried, never read.
struct Workspace
{
    QUuid id;
    QString name;
    QString plan;

    bool operator==(const Workspace &) const = default;

    [[nodiscard]] static Workspace fromJson(const QJsonObject &row);
    QJsonObject toJson() const;
};

} // namespace tavorn
