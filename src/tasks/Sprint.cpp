/*
 * Converts a sprint between its backend row and the struct, and answers questions about its dates.
 * The days stay as text in the struct: start and end parse them again on each call through
 * readDay, and range and daysLeft build on those two. A day that cannot be read therefore turns
 * into the caller's today in the label and in the countdown, without an error.
 */
#include "tasks/Sprint.h"

#include "platform/AppLocale.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QHashFunctions>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Shared by dayText and readDay, so that a day written by one is read back by the other.
const QString dayFormat = u"yyyy-MM-dd"_s;

} // namespace

Sprint Sprint::fromJson(const QJsonObject &row)
{
    using namespace Json;
    Sprint sprint;
    sprint.id = required<QUuid>(row, u"id"_s);
    sprint.name = required<QString>(row, u"name"_s);
    sprint.productID = required<QUuid>(row, u"product_id"_s);
    sprint.startsOn = required<QString>(row, u"starts_on"_s);
    sprint.endsOn = required<QString>(row, u"ends_on"_s);
    sprint.closedAt = optional<QString>(row, u"closed_at"_s);
    return sprint;
}

QJsonObject Sprint::toJson() const
{
    QJsonObject row{
        {u"id"_s, Uuid::lower(id)}, {u"name"_s, name},      {u"product_id"_s, Uuid::lower(productID)},
        {u"starts_on"_s, startsOn}, {u"ends_on"_s, endsOn},
    };
    Json::insertIfPresent(row, u"closed_at"_s, closedAt);
    return row;
}

QString Sprint::dayText(QDate day)
{
    return QLocale::c().toString(day, dayFormat);
}

std::optional<QDate> Sprint::readDay(const QString &text)
{
    const QDate day = QLocale::c().toDate(text, dayFormat);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QDate Sprint::start(QDate today) const
{
    return readDay(startsOn).value_or(today);
}

QDate Sprint::end(QDate today) const
{
    return readDay(endsOn).value_or(today);
}

QString Sprint::range(QDate today) const
{
    const QLocale &spanish = AppLocale::qt();
    // The start's month goes unsaid within a year; across a new year's day
    // "27 – 2 ene" would read as a backwards range.
    const QDate first = start(today);
    const QDate last = end(today);
    // 2024-12-27 to 2025-01-02 gives "27 dic – 2 ene". Within a year the first month is dropped
    // even when the months differ.
    const QString firstFormat = first.year() != last.year() ? u"d MMM"_s : u"d"_s;
    return spanish.toString(first, firstFormat) + u" – "_s + spanish.toString(last, u"d MMM"_s);
}

int Sprint::daysLeft(QDate today) const
{
    // daysTo leaves today out, hence the 1: on the 10th, with the end on the 12th, 2 + 1 = 3.
    return int(today.daysTo(end(today))) + 1;
}

size_t qHash(const Sprint &sprint, size_t seed)
{
    // Covers the fields that operator== compares. has_value keeps an open sprint apart from one
    // whose closing text is empty, since value_or gives both the same string.
    return qHashMulti(seed, sprint.id, sprint.productID, sprint.name, sprint.startsOn, sprint.endsOn,
                      sprint.closedAt.value_or(QString()), sprint.closedAt.has_value());
}

} // namespace tavorn
