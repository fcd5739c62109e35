#include "model/ServerPage.h"

#include "model/RecordJson.h"

namespace tavorn {

ServerPage ServerPage::fromJson(const QJsonObject &row)
{
    using namespace Json;
    ServerPage page;
    page.id = required<QUuid>(row, QStringLiteral("id"));
    page.productID = required<QUuid>(row, QStringLiteral("product_id"));
    page.parentID = optional<QUuid>(row, QStringLiteral("parent_id"));
    page.title = required<QString>(row, QStringLiteral("title"));
    page.slug = required<QString>(row, QStringLiteral("slug"));
    page.content = optional<QString>(row, QStringLiteral("content"));
    page.kind = required<PageKind>(row, QStringLiteral("kind"));
    page.status = required<PageStatus>(row, QStringLiteral("status"));
    page.isPublic = required<bool>(row, QStringLiteral("is_public"));
    page.position = required<double>(row, QStringLiteral("position"));
    page.editedAt = required<QString>(row, QStringLiteral("edited_at"));
    page.number = optional<int>(row, QStringLiteral("number"));
    page.area = optional<QString>(row, QStringLiteral("area"));
    page.related = optional<QList<QUuid>>(row, QStringLiteral("related"));
    page.writtenBy = optional<QString>(row, QStringLiteral("written_by"));
    return page;
}

} // namespace tavorn
