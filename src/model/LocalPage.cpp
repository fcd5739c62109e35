#include "model/LocalPage.h"

#include "model/RecordJson.h"
#include "model/ServerDate.h"
#include "model/ServerPage.h"
#include "model/Slug.h"
#include "platform/Dates.h"

namespace tavorn {

LocalPage LocalPage::newIn(const QUuid &productID, const std::optional<QUuid> &parentID, PageKind kind,
                           double position, std::optional<PageStatus> status,
                           const std::optional<QUuid> &id, const QDateTime &now)
{
    LocalPage page;
    page.id = id ? *id : QUuid::createUuid();
    page.productID = productID;
    page.parentID = parentID;
    page.title = kind.newTitle().isEmpty() ? QStringLiteral("Sin título") : kind.newTitle();
    page.kind = kind;
    page.status = status && kind.statuses().contains(*status) ? *status : kind.initialStatus();
    page.isPublic = false;
    page.position = position;
    page.editedAt = now.toUTC();
    page.dirty = true;
    page.revision = 1;
    return page;
}

LocalPage LocalPage::fromServer(const ServerPage &row, const QDateTime &now)
{
    LocalPage page;
    page.id = row.id;
    page.productID = row.productID;
    page.parentID = row.parentID;
    page.title = row.title;
    page.slug = row.slug;
    page.content = row.content.value_or(QString());
    page.kind = row.kind;
    page.status = PageStatus::normalized(row.status, row.kind);
    page.isPublic = row.isPublic;
    page.position = row.position;
    page.editedAt = ServerDate::parse(row.editedAt).value_or(now.toUTC());
    page.serverEditedAt = row.editedAt;
    page.dirty = false;
    page.revision = 0;
    page.number = row.number;
    page.area = row.area;
    page.related = row.related.value_or(QList<QUuid>());
    page.writtenBy = row.writtenBy;
    return page;
}

LocalPage LocalPage::fromJson(const QJsonObject &object)
{
    using namespace Json;
    LocalPage page;
    page.id = required<QUuid>(object, QStringLiteral("id"));
    page.productID = required<QUuid>(object, QStringLiteral("productID"));
    page.parentID = optional<QUuid>(object, QStringLiteral("parentID"));
    page.title = required<QString>(object, QStringLiteral("title"));
    page.slug = required<QString>(object, QStringLiteral("slug"));
    page.content = required<QString>(object, QStringLiteral("content"));
    page.kind = valueOr<PageKind>(object, QStringLiteral("kind"), PageKind::doc);
    const PageStatus stored = valueOr<PageStatus>(object, QStringLiteral("status"), page.kind.initialStatus());
    page.status = PageStatus::normalized(stored, page.kind);
    page.isPublic = required<bool>(object, QStringLiteral("isPublic"));
    page.position = required<double>(object, QStringLiteral("position"));
    page.editedAt = ReferenceDate::fromSeconds(required<double>(object, QStringLiteral("editedAt")));
    page.serverEditedAt = optional<QString>(object, QStringLiteral("serverEditedAt"));
    page.dirty = required<bool>(object, QStringLiteral("dirty"));
    page.revision = required<int>(object, QStringLiteral("revision"));
    page.number = optional<int>(object, QStringLiteral("number"));
    page.area = optional<QString>(object, QStringLiteral("area"));
    page.related = valueOr<QList<QUuid>>(object, QStringLiteral("related"), {});
    page.writtenBy = optional<QString>(object, QStringLiteral("writtenBy"));
    return page;
}

QJsonObject LocalPage::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), RecordJson::uuid(id));
    object.insert(QStringLiteral("productID"), RecordJson::uuid(productID));
    RecordJson::insertIfPresent(object, QStringLiteral("parentID"), parentID);
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("slug"), slug);
    object.insert(QStringLiteral("content"), content);
    object.insert(QStringLiteral("kind"), kind.rawValue());
    object.insert(QStringLiteral("status"), status.rawValue());
    object.insert(QStringLiteral("isPublic"), isPublic);
    object.insert(QStringLiteral("position"), position);
    object.insert(QStringLiteral("editedAt"), ReferenceDate::toSeconds(editedAt));
    Json::insertIfPresent(object, QStringLiteral("serverEditedAt"), serverEditedAt);
    object.insert(QStringLiteral("dirty"), dirty);
    object.insert(QStringLiteral("revision"), revision);
    Json::insertIfPresent(object, QStringLiteral("number"), number);
    Json::insertIfPresent(object, QStringLiteral("area"), area);
    object.insert(QStringLiteral("related"), RecordJson::uuids(related));
    Json::insertIfPresent(object, QStringLiteral("writtenBy"), writtenBy);
    return object;
}

PageSummary LocalPage::summary() const
{
    return PageSummary{
        .id = id,
        .productID = productID,
        .parentID = parentID,
        .title = title,
        .slug = slug.isEmpty() ? Slug::make(title) : slug,
        .kind = kind,
        .status = status,
        .isPublic = isPublic,
        .position = position,
        .editedAt = editedAt,
        .number = number,
        .area = area,
        .related = related,
        .writtenBy = writtenBy,
    };
}

} // namespace tavorn
