/*
 * Turns a template row into a PageTemplate and back, with the same six keys in both directions.
 */
#include "model/PageTemplate.h"

#include "model/RecordJson.h"

using namespace Qt::StringLiterals;

namespace tavorn {

PageTemplate PageTemplate::fromJson(const QJsonObject &row)
{
    using namespace Json;
    // The PageKind reader in RecordJson.h refuses a raw value PageKind does not know, so this
    // include is needed for more than toJson().
    return PageTemplate{
        .id = required<QUuid>(row, u"id"_s),
        .workspaceID = required<QUuid>(row, u"workspace_id"_s),
        .name = required<QString>(row, u"name"_s),
        .kind = required<PageKind>(row, u"kind"_s),
        .idea = required<bool>(row, u"idea"_s),
        .content = required<QString>(row, u"content"_s),
    };
}

QJsonObject PageTemplate::toJson() const
{
    return QJsonObject{
        {u"id"_s, RecordJson::uuid(id)},
        {u"workspace_id"_s, RecordJson::uuid(workspaceID)},
        {u"name"_s, name},
        {u"kind"_s, kind.rawValue()},
        {u"idea"_s, idea},
        {u"content"_s, content},
    };
}

} // namespace tavorn
