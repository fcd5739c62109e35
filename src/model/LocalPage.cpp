/*
 * Builds the editable copy of a page from one of three origins (a page created here, a backend row
 * or a cache file) and turns it back into cache JSON or into a summary. Each origin fits the
 * status to the page's kind, so a status is not taken over unchecked. fromJson and toJson share
 * their keys, and an absent optional value is left out of the file and read back as absent.
 */
#include "model/LocalPage.h"

#include "model/RecordJson.h"
#include "model/ServerDate.h"
#include "model/ServerPage.h"
#include "model/Slug.h"
#include "platform/Dates.h"

using namespace Qt::StringLiterals;

namespace tavorn {

LocalPage LocalPage::newIn(const QUuid &productID, const std::optional<QUuid> &parentID, PageKind kind, double position,
                           std::optional<PageStatus> status, const std::optional<QUuid> &id, const QDateTime &now)
{
    // The slug and content stay empty and serverEditedAt stays absent, as no backend copy has been
    // received yet; until a slug is set, summary makes one from the title.
    LocalPage page;
    page.id = id ? *id : QUuid::createUuid();
    page.productID = productID;
    page.parentID = parentID;
    page.title = kind.newTitle().isEmpty() ? u"Sin título"_s : kind.newTitle();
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
    // A row may come without content or related pages. Both become empty here, so the local copy
    // doesn't tell an absent text from an empty one.
    page.content = row.content.value_or(QString());
    page.kind = row.kind;
    page.status = PageStatus::normalized(row.status, row.kind);
    page.isPublic = row.isPublic;
    page.position = row.position;
    // The parsed time serves as the local edit time, while the next line keeps the backend's text
    // untouched, even when it can't be parsed.
    page.editedAt = ServerDate::parse(row.editedAt).value_or(now.toUTC());
    page.serverEditedAt = row.editedAt;
    // There is nothing to send for a fresh copy, unlike a page from newIn, which starts dirty at
    // revision 1.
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
    // A required key that is missing throws out of this function, so the caller gets no
    // half-filled page.
    LocalPage page;
    page.id = required<QUuid>(object, u"id"_s);
    page.productID = required<QUuid>(object, u"productID"_s);
    page.parentID = optional<QUuid>(object, u"parentID"_s);
    page.title = required<QString>(object, u"title"_s);
    page.slug = required<QString>(object, u"slug"_s);
    page.content = required<QString>(object, u"content"_s);
    page.kind = valueOr<PageKind>(object, u"kind"_s, PageKind::doc);
    // Needs the kind read just above, which supplies the default here and the rules for
    // normalizing on the next line.
    const PageStatus stored = valueOr<PageStatus>(object, u"status"_s, page.kind.initialStatus());
    page.status = PageStatus::normalized(stored, page.kind);
    page.isPublic = required<bool>(object, u"isPublic"_s);
    page.position = required<double>(object, u"position"_s);
    page.editedAt = ReferenceDate::fromSeconds(required<double>(object, u"editedAt"_s));
    page.serverEditedAt = optional<QString>(object, u"serverEditedAt"_s);
    page.dirty = required<bool>(object, u"dirty"_s);
    page.revision = required<int>(object, u"revision"_s);
    page.number = optional<int>(object, u"number"_s);
    page.area = optional<QString>(object, u"area"_s);
    // A file without this key still loads, with an empty list; toJson writes the key even when the
    // list is empty.
    page.related = valueOr<QList<QUuid>>(object, u"related"_s, {});
    page.writtenBy = optional<QString>(object, u"writtenBy"_s);
    return page;
}

QJsonObject LocalPage::toJson() const
{
    QJsonObject object;
    object.insert(u"id"_s, RecordJson::uuid(id));
    object.insert(u"productID"_s, RecordJson::uuid(productID));
    // A page without a parent gets no key at all, which matches the optional read in fromJson.
    RecordJson::insertIfPresent(object, u"parentID"_s, parentID);
    object.insert(u"title"_s, title);
    object.insert(u"slug"_s, slug);
    object.insert(u"content"_s, content);
    object.insert(u"kind"_s, kind.rawValue());
    object.insert(u"status"_s, status.rawValue());
    object.insert(u"isPublic"_s, isPublic);
    object.insert(u"position"_s, position);
    // Written as seconds, while serverEditedAt stays the backend's own text: the two times have
    // different forms in the file and are read back differently.
    object.insert(u"editedAt"_s, ReferenceDate::toSeconds(editedAt));
    Json::insertIfPresent(object, u"serverEditedAt"_s, serverEditedAt);
    object.insert(u"dirty"_s, dirty);
    object.insert(u"revision"_s, revision);
    Json::insertIfPresent(object, u"number"_s, number);
    Json::insertIfPresent(object, u"area"_s, area);
    object.insert(u"related"_s, RecordJson::uuids(related));
    Json::insertIfPresent(object, u"writtenBy"_s, writtenBy);
    return object;
}

PageSummary LocalPage::summary() const
{
    // The content, serverEditedAt, dirty and revision are left out. A slug made here goes only
    // into the summary: the page's own stays empty, so after a change of title the next summary
    // makes its slug from the new one.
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
