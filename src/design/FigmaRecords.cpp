/*
 * Turns the JSON objects of Figma's answers into comment and version records. Both fromJson
 * functions let a bad required member or date throw, so no half-filled record reaches a caller;
 * only a comment's pin is read leniently, through metaOf().
 */
#include "design/FigmaRecords.h"

#include "platform/Dates.h"
#include "platform/Json.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A fraction of more than three digits is cut to milliseconds, the
// precision every date here keeps.
QString withMillisecondsAtMost(const QString &text)
{
    // The three captured digits stay and the rest go, without rounding: ".123987Z" becomes
    // ".123Z". Fractions of one to three digits don't match and pass unchanged.
    static const QRegularExpression longFraction(u"(\\.\\d{3})\\d+"_s);
    QString cut = text;
    cut.replace(longFraction, u"\\1"_s);
    return cut;
}

std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key)
{
    // An absent key and a null both mean no date; a value that is there but malformed still
    // throws.
    if (!object.contains(key) || object.value(key).isNull())
        return std::nullopt;
    return FigmaDate::read(object, key);
}

std::optional<FigmaComment::Meta> metaOf(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    try {
        FigmaComment::Meta meta;
        meta.nodeID = Json::optional<QString>(object, u"node_id"_s);
        // A pin needs both coordinates: with "x" alone the read of "y" throws, and the catch below
        // drops the whole meta, node id included.
        if (const auto offset = Json::optional<QJsonObject>(object, u"node_offset"_s)) {
            meta.nodeOffset
                = FigmaComment::Point{Json::required<double>(*offset, u"x"_s), Json::required<double>(*offset, u"y"_s)};
        }
        return meta;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

size_t qHash(const FigmaFrame &frame, size_t seed) noexcept
{
    // Takes the same four fields as operator==. Hashing anything that equality ignored would let
    // equal frames land in different buckets.
    return qHashMulti(seed, frame.id, frame.name, frame.width, frame.height);
}

QList<FigmaFrame> FigmaFile::frames() const
{
    QList<FigmaFrame> all;
    for (const FigmaPage &page : pages)
        all.append(page.frames);
    return all;
}

std::optional<QString> FigmaComment::frameID() const
{
    return clientMeta ? clientMeta->nodeID : std::nullopt;
}

std::optional<QPointF> FigmaComment::offset() const
{
    if (!clientMeta || !clientMeta->nodeOffset)
        return std::nullopt;
    return QPointF(clientMeta->nodeOffset->x, clientMeta->nodeOffset->y);
}

FigmaComment FigmaComment::fromJson(const QJsonObject &object)
{
    FigmaComment comment;
    comment.id = Json::required<QString>(object, u"id"_s);
    comment.message = Json::required<QString>(object, u"message"_s);
    comment.user.handle = Json::required<QString>(Json::required<QJsonObject>(object, u"user"_s), u"handle"_s);
    comment.createdAt = FigmaDate::read(object, u"created_at"_s);
    comment.resolvedAt = optionalDate(object, u"resolved_at"_s);
    comment.parentID = Json::optional<QString>(object, u"parent_id"_s);
    // An empty parent counts as none, so parentID alone tells a reply from the start of a thread.
    if (comment.parentID && comment.parentID->isEmpty())
        comment.parentID.reset();
    comment.clientMeta = metaOf(object.value(u"client_meta"_s));
    return comment;
}

FigmaVersion FigmaVersion::fromJson(const QJsonObject &object)
{
    FigmaVersion version;
    version.createdAt = FigmaDate::read(object, u"created_at"_s);
    if (const auto user = Json::optional<QJsonObject>(object, u"user"_s))
        version.user = Json::required<QString>(*user, u"handle"_s);
    return version;
}

QDateTime FigmaDate::read(const QJsonObject &object, const QString &key)
{
    const QString text = Json::required<QString>(object, key);
    // Only the parsed copy is cut; the error below quotes the text as it came.
    if (const auto date = IsoDate::parse(withMillisecondsAtMost(text)))
        return *date;
    throw Json::DecodeError(u"«%1» no es una fecha: %2"_s.arg(key, text));
}

} // namespace tavorn
