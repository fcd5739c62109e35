#include "model/Workspace.h"

#include "model/RecordJson.h"

namespace tavorn {

Workspace Workspace::fromJson(const QJsonObject &row)
{
    using namespace Json;
    return Workspace{
        .id = required<QUuid>(row, QStringLiteral("id")),
        .name = required<QString>(row, QStringLiteral("name")),
        .plan = required<QString>(row, QStringLiteral("plan")),
    };
}

QJsonObject Workspace::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), RecordJson::uuid(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("plan"), plan},
    };
}

} // namespace tavorn
