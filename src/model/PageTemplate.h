#pragma once

#include "model/PageKind.h"

#include <QJsonObject>
#include <QLatin1String>
#include <QString>
#include <QUuid>

namespace tavorn {

// A reusable page template of a workspace: a row of `page_templates`.
struct PageTemplate
{
    QUuid id;
    QUuid workspaceID;
    QString name;
    PageKind kind;
    // A template of ideas (specs in an idea phase).
    bool idea = false;
    QString content;

    static constexpr QLatin1String columns{"id,workspace_id,name,kind,idea,content"};

    bool operator==(const PageTemplate &) const = default;

    // Every key required; throws Json::DecodeError.
    [[nodiscard]] static PageTemplate fromJson(const QJsonObject &row);
    QJsonObject toJson() const;
};

} // namespace tavorn
