/*
 * Reads a workspace from its row and writes it back under the same three keys, all of them
 * required when reading.
 */
#include "model/Workspace.h"

#include "model/RecordJson.h"

using namespace Qt::StringLiterals;

namespace tavorn {

Workspace Workspace::fromJson(const QJsonObject &row)
{
    using namespace Json;
    return Workspace{
        .id = required<QUuid>(row, u"id"_s),
        .name = required<QString>(row, u"name"_s),
        .plan = required<QString>(row, u"plan"_s),
    };
}

QJsonObject Workspace::toJson() const
{
    // The plan is written unchanged, so the output has every key fromJson() requires.
    return QJsonObject{
        {u"id"_s, RecordJson::uuid(id)},
        {u"name"_s, name},
        {u"plan"_s, plan},
    };
}

} // namespace tavorn
