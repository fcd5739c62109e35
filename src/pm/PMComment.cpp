/*
 * Decodes a backend row into a comment and hashes it over the same five fields that equality
 * compares, so equal comments hash alike.
 */
#include "pm/PMComment.h"

#include "platform/Json.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace tavorn {

PMComment PMComment::fromJson(const QJsonObject &row)
{
    using namespace Json;
    PMComment comment;
    // The first missing or null key throws, so no half-filled comment is returned.
    comment.id = required<QUuid>(row, u"id"_s);
    comment.quote = required<QString>(row, u"quote"_s);
    comment.body = required<QString>(row, u"body"_s);
    comment.pageID = required<QUuid>(row, u"page_id"_s);
    comment.createdAt = required<QString>(row, u"created_at"_s);
    return comment;
}

size_t qHash(const PMComment &comment, size_t seed)
{
    return qHashMulti(seed, comment.id, comment.pageID, comment.quote, comment.body, comment.createdAt);
}

} // namespace tavorn
