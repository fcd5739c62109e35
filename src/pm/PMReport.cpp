/*
 * Turns analysis reports into JSON and back, singly or as a whole list, and hashes them. The list
 * functions go through the single ones, so a key renamed in toJson must be renamed in fromJson
 * too, or stored lists stop reading. Single decoding fails by throwing, which listFromData turns
 * into an empty optional.
 */
#include "pm/PMReport.h"

#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn {

QJsonObject PMReport::toJson() const
{
    QJsonObject object{
        {u"id"_s, Uuid::upper(id)},
        {u"analysis"_s, analysis},
        {u"date"_s, ReferenceDate::toSeconds(date)},
        {u"summary"_s, summary},
    };
    if (pageID)
        object.insert(u"pageID"_s, Uuid::upper(*pageID));
    return object;
}

PMReport PMReport::fromJson(const QJsonObject &object)
{
    using namespace Json;
    return PMReport{
        .id = required<QUuid>(object, u"id"_s),
        .analysis = required<QString>(object, u"analysis"_s),
        .date = ReferenceDate::fromSeconds(required<double>(object, u"date"_s)),
        .summary = required<QString>(object, u"summary"_s),
        .pageID = optional<QUuid>(object, u"pageID"_s),
    };
}

std::optional<QList<PMReport>> PMReport::listFromData(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Text that is not JSON gives a null document, which is no array either, so it ends here too.
    if (!document.isArray())
        return std::nullopt;
    QList<PMReport> reports;
    // One bad entry discards the list: with three reports and the second unreadable, the first is
    // dropped too.
    try {
        for (const QJsonValue &value : document.array())
            reports.append(fromJson(Json::decodeValue<QJsonObject>(value, u"report"_s)));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
    return reports;
}

QByteArray PMReport::listToData(const QList<PMReport> &reports)
{
    QJsonArray array;
    for (const PMReport &report : reports)
        array.append(report.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

size_t qHash(const PMReport &report, size_t seed)
{
    // The extra flag lets a report without a page hash differently from one whose page is the null
    // id, which == also tells apart.
    return qHashMulti(seed, report.id, report.analysis, report.date, report.summary, report.pageID.value_or(QUuid()),
                      report.pageID.has_value());
}

} // namespace tavorn
