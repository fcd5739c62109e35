#include "model/PageTemplate.h"

#include "model/RecordJson.h"

namespace tavorn {

PageTemplate PageTemplate::fromJson(const QJsonObject &row)
{
    using namespace Json;
    return PageTemplate{
        .id = required<QUuid>(row, QStringLiteral("id")),
        .workspaceID = required<QUuid>(row, QStringLiteral("workspace_id")),
        .name = required<QString>(row, QStringLiteral("name")),
        .kind = required<PageKind>(row, QStringLiteral("kind")),
        .idea = required<bool>(row, QStringLiteral("idea")),
        .content = required<QString>(row, QStringLiteral("content")),
    };
}

QJsonObject PageTemplate::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), RecordJson::uuid(id)},
        {QStringLiteral("workspace_id"), RecordJson::uuid(workspaceID)},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), kind.rawValue()},
        {QStringLiteral("idea"), idea},
        {QStringLiteral("content"), content},
    };
}

} // namespace tavorn
