#pragma once

#include <QJsonObject>
#include <QString>

namespace tavorn {

// A Figma file linked to a product: its fixed key and its name.
struct FigmaFileRef
{
    QString key;
    QString name;

    QString id() const { return key; }

    bool operator==(const FigmaFileRef &) const = default;

    [[nodiscard]] static FigmaFileRef fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace tavorn
