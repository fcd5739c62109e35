/*
 * Reads one row of pages into a ServerPage, column by column. Required columns must be there with
 * the right type, while optional ones keep their absence visible to the caller.
 */
#include "model/ServerPage.h"

#include "model/RecordJson.h"

using namespace Qt::StringLiterals;

namespace tavorn {

ServerPage ServerPage::fromJson(const QJsonObject &row)
{
    using namespace Json;
    ServerPage page;
    page.id = required<QUuid>(row, u"id"_s);
    page.productID = required<QUuid>(row, u"product_id"_s);
    page.parentID = optional<QUuid>(row, u"parent_id"_s);
    page.title = required<QString>(row, u"title"_s);
    page.slug = required<QString>(row, u"slug"_s);
    // A row without text stays distinct from a page whose text is empty.
    page.content = optional<QString>(row, u"content"_s);
    page.kind = required<PageKind>(row, u"kind"_s);
    page.status = required<PageStatus>(row, u"status"_s);
    page.isPublic = required<bool>(row, u"is_public"_s);
    page.position = required<double>(row, u"position"_s);
    page.editedAt = required<QString>(row, u"edited_at"_s);
    page.number = optional<int>(row, u"number"_s);
    page.area = optional<QString>(row, u"area"_s);
    // Likewise, an absent list is not the same as an empty one.
    page.related = optional<QList<QUuid>>(row, u"related"_s);
    page.writtenBy = optional<QString>(row, u"written_by"_s);
    return page;
}

} // namespace tavorn
