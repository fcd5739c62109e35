#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tavorn::LongDate {

// The day, the month's full name and the year in the words and order of
// `locale` ("21 de diciembre de 2025" in Spanish, "December 21, 2025" in
// American English), through ICU's pattern for those fields.
QString format(QDate date, const QLocale &locale = QLocale());

// The day, the month's abbreviated name, the hour (with the day period
// where the language uses one) and the minute of an instant in this
// computer's time zone, through ICU's pattern for those fields ("3 mar,
// 14:05" in Spanish).
QString dayAndTime(const QDateTime &instant, const QLocale &locale = QLocale());

} // namespace tavorn::LongDate
