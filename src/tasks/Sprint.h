#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// A time-boxed block of a product's work: a row of the backend table
// sprints. Its days are kept as the text the backend returns.
struct Sprint
{
    QUuid id;
    QUuid productID;
    // "Sprint <n>".
    QString name;
    // First and last day (inclusive), "yyyy-MM-dd".
    QString startsOn;
    QString endsOn;
    // When it was closed, an ISO 8601 date and time; only ever tested for
    // presence. None while the sprint is open.
    std::optional<QString> closedAt;

    // The row form: "closed_at" may be missing or null; any other key
    // missing or of another type throws Json::DecodeError.
    [[nodiscard]] static Sprint fromJson(const QJsonObject &row);
    // The same keys, ids in lower case; an open sprint has no "closed_at".
    QJsonObject toJson() const;

    // The day format of sprints, "yyyy-MM-dd" in the C locale's digits:
    // writes a day and reads one back (nothing for any other text).
    static QString dayText(QDate day);
    [[nodiscard]] static std::optional<QDate> readDay(const QString &text);

    // The first and last day; `today` where the text is no day.
    QDate start(QDate today) const;
    QDate end(QDate today) const;
    // "3 – 16 mar": the first day's number alone, then the last day with
    // the short Spanish month name.
    QString range(QDate today) const;
    // The days left counting today, in calendar days: 1 on the last day, 0
    // the day after, negative later.
    int daysLeft(QDate today) const;

    friend bool operator==(const Sprint &, const Sprint &) = default;
};

size_t qHash(const Sprint &sprint, size_t seed = 0);

} // namespace tavorn
