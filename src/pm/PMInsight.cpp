/*
 * Decodes a backend row into an insight, ranks its kind by urgency and hashes it over the fields
 * that equality compares.
 */
#include "pm/PMInsight.h"

#include "platform/Json.h"

#include <QHashFunctions>

namespace tavorn {

PMInsight PMInsight::fromJson(const QJsonObject &row)
{
    using namespace Json;
    PMInsight insight;
    insight.id = required<QUuid>(row, u"id"_s);
    insight.kind = required<QString>(row, u"kind"_s);
    insight.title = required<QString>(row, u"title"_s);
    insight.reason = required<QString>(row, u"reason"_s);
    insight.productID = required<QUuid>(row, u"product_id"_s);
    insight.actionLabel = required<QString>(row, u"action_label"_s);
    insight.actionPrompt = required<QString>(row, u"action_prompt"_s);
    // The one key that may be absent; accepting such an insight creates a new spec.
    insight.pageID = optional<QUuid>(row, u"page_id"_s);
    insight.createdAt = required<QString>(row, u"created_at"_s);
    return insight;
}

int PMInsight::kindRank(const QString &kind)
{
    // The match is exact: "urgent" gives 0, while "Urgent" falls through to 3 with the unknown
    // kinds.
    if (kind == u"urgent")
        return 0;
    if (kind == u"review")
        return 1;
    if (kind == u"idea")
        return 2;
    return 3;
}

size_t qHash(const PMInsight &insight, size_t seed)
{
    // Presence is hashed beside the value, so no page and a null page id, which compare unequal,
    // feed different input.
    return qHashMulti(seed, insight.id, insight.productID, insight.kind, insight.title, insight.reason,
                      insight.actionLabel, insight.actionPrompt, insight.pageID.value_or(QUuid()),
                      insight.pageID.has_value(), insight.createdAt);
}

} // namespace tavorn
